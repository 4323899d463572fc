# `cmake --build build --target package` makes build/dossaro_VERSION_ARCH.deb from what `cmake --install` places.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dossaro)
set(CPACK_PACKAGE_CONTACT "Dossaro maintainers <maintainers@users.noreply.c-seed-665c7ea2.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps two folders in step, without deleting anything")
# Below the summary; CPack indents the lines and turns the empty one into Debian's paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dossaro copies every file that is missing or older on one side from the
other, one way or both ways, and never deletes anything. Each replaced
version goes to the trash first, and a journal tells what was done and what
failed. It is made for backing up photos and documents to a USB drive or a
network share.

This package holds the windows (dossaro) and the command-line companion
(dossaro-cli). Their texts are in French.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/dossaro/dossaro)
# The libraries the programs link, as dpkg-shlibdeps finds them, and no debugging symbols.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time, which no link shows: the window system's plugin (without which the
# windows cannot open), the one for Wayland sessions (else they run through XWayland) and Qt's French texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
