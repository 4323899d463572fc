/*
 * Checks the functions that turn figures into what the windows show: progress and preview texts,
 * the time left, the journal's place beside the main window, readable colours and the notice on
 * replaced versions. Each check hands plain values to a function and compares the result with a
 * literal or with a rule such as a minimum contrast. Most are driven by tables of named rows. The
 * time left is the exception: an estimator remembers earlier calls, so those tests feed it a
 * sequence of progress states with made-up clock times, and the order of the calls matters.
 */
#include "ui/JournalPlacement.h"
#include "ui/PreviewText.h"
#include "ui/ProgressText.h"
#include "ui/Readability.h"
#include "ui/RemainingTime.h"
#include "ui/TrashAndJournals.h"

#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

// Qt Test pairs a slot with the one of the same name ending in _data: the latter declares columns
// and rows, the former runs once per row and reads its values with QFETCH. A column's type must
// match in both places, or the fetch fails at run time.
class ProgressTest : public QObject {
    Q_OBJECT

private slots:
    void progressTexts_data();
    void progressTexts();
    void timeLeftComesOnceThePassHasRunFiveSeconds();
    void runCountsTheCopiesTheBoxAnnounced_data();
    void runCountsTheCopiesTheBoxAnnounced();
    void timeLeftFollowsTheCopiedBytes();
    void eachPassIsCountedAgainstItsOwnAnnouncement();
    void previewTexts_data();
    void previewTexts();
    void previewProgressTellsTheComparisonFromTheRun();
    void journalPlacement_data();
    void journalPlacement();
    void contrastRatios_data();
    void contrastRatios();
    void readableColours_data();
    void readableColours();
    void keptVersionsTexts_data();
    void keptVersionsTexts();
};

void ProgressTest::progressTexts_data()
{
    QTest::addColumn<PassProgress>("progress");
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<QString>("text");

    // A total of 0 means the files are still being searched for: the text then names the source
    // folder and the number found, not the target.
    QTest::newRow("scan") << PassProgress{12345, 0, 0, 'A', 'B'} << -1
                          << "Recherche des fichiers de A : 12\u202F345 trouvés";
    QTest::newRow("scan with a folder unread")
        << PassProgress{7, 0, 0, 'B', 'A', 0, 0, 1} << -1 << "Recherche des fichiers de B : 7 trouvés, 1 échec";
    // No bytes to handle, so neither sizes nor a percentage are shown, only the count of files.
    QTest::newRow("pass, empty files") << PassProgress{100000, 1234, 100000, 'A', 'B'} << -1
                                       << "Mise à jour de B : 1\u202F234 / 100\u202F000 fichiers";
    // Sizes are decimal although the input is a power of two: 10 x 2^30 bytes is 10.7 billion,
    // shown as "11 Go", and 2^30 is "1,1 Go", with a decimal only below ten. The 250 seconds are
    // 4.2 minutes and are rounded up to 5.
    QTest::newRow("pass with bytes, failures and time left")
        << PassProgress{1000000, 999, 1000000, 'B', 'A', std::uint64_t(10) << 30, std::uint64_t(1) << 30, 3} << 250
        << "Mise à jour de A : 999 / 1\u202F000\u202F000 fichiers, 1,1 Go / 11 Go (10 %), 3 échecs, environ 5 min "
           "restantes";
    QTest::newRow("small sizes, under a minute") << PassProgress{3, 1, 3, 'A', 'B', 3000, 900} << 59
                                                 << "Mise à jour de B : 1 / 3 fichiers, 900 octets / 3,0 ko (30 %), "
                                                    "moins d'une minute restante";
    // 5 x 2^20 bytes is 5 242 880, hence "5,2 Mo". From an hour on, the minutes take two digits:
    // 3900 s is 65 min, shown as "1 h 05 min".
    QTest::newRow("hours") << PassProgress{3, 1, 3, 'A', 'B', 5u << 20, 1u << 20} << 3900
                           << "Mise à jour de B : 1 / 3 fichiers, 1,0 Mo / 5,2 Mo (20 %), environ 1 h 05 min restantes";
}

void ProgressTest::progressTexts()
{
    QFETCH(PassProgress, progress);
    QFETCH(int, secondsLeft);
    QFETCH(QString, text);

    // The table's -1 stands for an estimate not yet known, since the column is a plain int; 0
    // would be a real estimate.
    QCOMPARE(ProgressText(progress, secondsLeft < 0 ? std::nullopt : std::optional(std::chrono::seconds(secondsLeft))),
             text);
}

// Timed from the start of each pass's comparing, by its share of bytes done.
void ProgressTest::timeLeftComesOnceThePassHasRunFiveSeconds()
{
    RemainingTime remaining;
    const RemainingTime::Clock::time_point start{};
    PassProgress progress{100, 0, 0, 'A', 'B', 1000};

    // The total is still 0, so the scan is under way and the clock of the pass does not start
    // here.
    QCOMPARE(remaining.estimate(progress, start), std::nullopt);
    progress.total = 100;
    // This is the first call with a total: timing starts at 10 s, not at 0 s.
    QCOMPARE(remaining.estimate(progress, start + 10s), std::nullopt);
    progress.bytesHandled = 100;
    // Four seconds after the pass began there is still no estimate, although 100 of 1000 bytes are
    // done.
    QCOMPARE(remaining.estimate(progress, start + 14s), std::nullopt);
    progress.bytesHandled = 250;
    // Five seconds for 250 of 1000 bytes: the other 750 take three times as long, 15 s.
    QCOMPARE(remaining.estimate(progress, start + 15s), std::optional(15s));
    // The second pass of a synchronisation is timed afresh.
    progress = {100, 10, 100, 'B', 'A', 0, 0};
    // The letters have changed sides, so this call starts a new clock and gives no estimate,
    // instead of counting the 6 s since the first pass began.
    QCOMPARE(remaining.estimate(progress, start + 16s), std::nullopt);
    // With no bytes in the pass the share is taken from the files: 10 of 100 in 10 s leaves 90 s.
    QCOMPARE(remaining.estimate(progress, start + 26s), std::optional(90s));
}

void ProgressTest::runCountsTheCopiesTheBoxAnnounced_data()
{
    QTest::addColumn<PassProgress>("progress");
    QTest::addColumn<int>("announcedFiles");
    QTest::addColumn<qulonglong>("announcedBytes");
    QTest::addColumn<QString>("text");

    constexpr std::uint64_t GB = 1000000000;
    // 16 037 files compared of 30 002, 1 184 of them copied.
    const PassProgress halfway{30002, 16037, 30002, 'A', 'B', 9 * GB, 5 * GB, 0, 1184, 1200000000};
    // The announcement replaces the compared files in the text: 1 184 copies done out of 29 089
    // announced, not 16 037 out of 30 002. The percentage follows the copied bytes, 1.2 of 3.4
    // billion, which is 35 %.
    QTest::newRow("copies of the announcement") << halfway << 29089 << qulonglong(3400000000)
                                                << "Mise à jour de B : 1 184 / 29 089 fichiers, 1,2 Go / 3,4 Go (35 %)";
    // 120 files are compared and none copied yet: both counts stay at 0, since comparing does not
    // count as copying.
    QTest::newRow("comparing before the first copy")
        << PassProgress{30002, 120, 30002, 'A', 'B', 9 * GB, 36000000, 0} << 29089 << qulonglong(3400000000)
        << "Mise à jour de B : 0 / 29 089 fichiers, 0 octets / 3,4 Go (0 %)";
    // Files changed since the box: the total grows to what is done.
    QTest::newRow("more copies than announced")
        << halfway << 1000 << qulonglong(GB) << "Mise à jour de B : 1 184 / 1 184 fichiers, 1,2 Go / 1,2 Go (100 %)";
    // With nothing to copy there is no share of copies to show, so the text falls back on the
    // files compared and says "Comparaison" rather than "Mise à jour". Failures are still told.
    QTest::newRow("a pass announced with nothing to copy")
        << PassProgress{20000, 7000, 20000, 'B', 'A', GB, 350000000, 2} << 0 << qulonglong(0)
        << "Comparaison avec A : 7 000 / 20 000 fichiers, 2 échecs";
    // Four empty files were announced: the count is shown, but sizes and a percentage of 0 bytes
    // are left out.
    QTest::newRow("announced empty files") << PassProgress{10, 9, 10, 'A', 'B', 0, 0, 0, 3, 0} << 4 << qulonglong(0)
                                           << "Mise à jour de B : 3 / 4 fichiers";
    QTest::newRow("the scan still says what it found") << PassProgress{12345, 0, 0, 'A', 'B'} << 29089 << qulonglong(GB)
                                                       << "Recherche des fichiers de A : 12 345 trouvés";
}

void ProgressTest::runCountsTheCopiesTheBoxAnnounced()
{
    QFETCH(PassProgress, progress);
    QFETCH(int, announcedFiles);
    QFETCH(qulonglong, announcedBytes);
    QFETCH(QString, text);

    QCOMPARE(ProgressText(progress, std::nullopt, AnnouncedCopies{std::size_t(announcedFiles), announcedBytes}), text);
}

// Comparing up-to-date files is quick: the time left is the copying's.
void ProgressTest::timeLeftFollowsTheCopiedBytes()
{
    RemainingTime remaining;
    const RemainingTime::Clock::time_point start{};
    const AnnouncedCopies announced{10, 400};
    PassProgress progress{100, 0, 100, 'A', 'B', 1000};

    // The total is already known, so this call starts the clock of the pass.
    QCOMPARE(remaining.estimate(progress, start, announced), std::nullopt);
    progress.handled = 90;
    progress.bytesHandled = 900;
    progress.copiesSettled = 1;
    progress.bytesSettled = 100;
    // 100 of the 400 announced bytes took 20 s, so the other 300 take 60 s. Judged by the bytes
    // compared, 900 of 1000, about 2 s would be left; judged by the copies, 1 of 10, it would be
    // 180 s.
    QCOMPARE(remaining.estimate(progress, start + 20s, announced), std::optional(60s));
}

// In a synchronisation, B -> A is not counted against A -> B's copies.
void ProgressTest::eachPassIsCountedAgainstItsOwnAnnouncement()
{
    // New and newer files are added up: A to B announces 2 + 1 = 3 copies and 300 bytes, B to A 5
    // + 0 = 5 copies and 50 bytes.
    const std::vector<PassSummary> passes{{'A', 'B', 2, 1, 0, 300}, {'B', 'A', 5, 0, 0, 50}};
    const auto announcedFor = [&](char source, char target) {
        // A pass is found by its two letters, so those are the fields of the progress that are set
        // here.
        const AnnouncedCopies announced =
            AnnouncementFor(passes, PassProgress{.sourceLetter = source, .targetLetter = target});
        return std::pair(announced.files, announced.bytes);
    };

    QCOMPARE(announcedFor('A', 'B'), std::pair(std::size_t(3), std::uint64_t(300)));
    QCOMPARE(announcedFor('B', 'A'), std::pair(std::size_t(5), std::uint64_t(50)));
    // A pass the look ahead did not come to was announced nothing.
    QCOMPARE(AnnouncementFor({passes.front()}, PassProgress{.sourceLetter = 'B', .targetLetter = 'A'}).files, 0u);
}

void ProgressTest::previewTexts_data()
{
    QTest::addColumn<PassSummary>("pass");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("noRoom");

    // The 64-bit type carries the products below: 2048 x 2^20 is 2^31, one more than a 32-bit int
    // can hold.
    constexpr std::uint64_t MiB = 1 << 20;
    // 1434 x 2^20 bytes is 1.504 billion, "1,5 Go", against 367 million free. The lack of room is
    // a text of its own, kept out of the summary line.
    QTest::newRow("new and newer, a folder, too large for the free space")
        << PassSummary{.sourceLetter = 'A',
                       .targetLetter = 'B',
                       .newFiles = 2,
                       .newerFiles = 1,
                       .folders = 1,
                       .bytes = 1434 * MiB,
                       .freeSpace = 350 * MiB}
        << "A -> B : 3 fichiers à copier (2 nouveaux, 1 plus récent), 1 dossier à créer, 1,5 Go à écrire."
        << "Place libre sur B : 367 Mo seulement.";
    // The free space is left at its default, which stands for unknown: no warning is given. A part
    // that counts 0, here the newer files and the folders, is dropped from the sentence.
    QTest::newRow("one new file, no folder, free space unknown")
        << PassSummary{.sourceLetter = 'B',
                       .targetLetter = 'A',
                       .newFiles = 1,
                       .newerFiles = 0,
                       .folders = 0,
                       .bytes = 5}
        << "B -> A : 1 fichier à copier (1 nouveau), 5 octets à écrire."
        << "";
    QTest::newRow("newer only, thousands, room enough")
        << PassSummary{.sourceLetter = 'A',
                       .targetLetter = 'B',
                       .newFiles = 0,
                       .newerFiles = 12345,
                       .folders = 300,
                       .bytes = 350 * MiB,
                       .freeSpace = 2048 * MiB}
        << "A -> B : 12\u202F345 fichiers à copier (12\u202F345 plus récents), 300 dossiers à créer, 367 Mo à écrire."
        << "";
    // The warning needs more bytes than there is room: an equal amount gives none.
    QTest::newRow("exactly the free space") << PassSummary{.sourceLetter = 'A',
                                                           .targetLetter = 'B',
                                                           .newFiles = 1,
                                                           .newerFiles = 0,
                                                           .folders = 0,
                                                           .bytes = MiB,
                                                           .freeSpace = MiB}
                                            << "A -> B : 1 fichier à copier (1 nouveau), 1,0 Mo à écrire."
                                            << "";
    // Free space is 0 here, yet nothing has to be written, so there is no warning either.
    QTest::newRow("nothing") << PassSummary{.sourceLetter = 'B',
                                            .targetLetter = 'A',
                                            .newFiles = 0,
                                            .newerFiles = 0,
                                            .folders = 0,
                                            .bytes = 0,
                                            .freeSpace = 0}
                             << "B -> A : aucun fichier à copier."
                             << "";
}

void ProgressTest::previewTexts()
{
    QFETCH(PassSummary, pass);
    QFETCH(QString, text);
    QFETCH(QString, noRoom);

    QCOMPARE(PassPreviewText(pass), text);
    QCOMPARE(NoRoomText(pass), noRoom);
}

// Nothing is updated while the look ahead compares: its progress must not say so.
void ProgressTest::previewProgressTellsTheComparisonFromTheRun()
{
    QCOMPARE(PreviewProgressText(PassProgress{12345, 0, 0, 'A', 'B'}),
             "Recherche des fichiers de A : 12\u202F345 trouvés");
    // The progress carries bytes, 1 of 5 MiB, but the look ahead shows files alone: it compares
    // and writes nothing.
    QCOMPARE(PreviewProgressText(PassProgress{100000, 1234, 100000, 'B', 'A', 5u << 20, 1u << 20}),
             "Comparaison avec A : 1\u202F234 / 100\u202F000 fichiers");
}

void ProgressTest::journalPlacement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("placed");

    const QSize journal(400, 300);
    // The places are tried in the order right, left, below, with a gap of 8 pixels. The main
    // window ends at x = 100 + 700 = 800, so the journal starts at 808, level with its top.
    QTest::newRow("right of it") << QRect(0, 0, 1600, 900) << QRect(100, 100, 700, 500)
                                 << QRect(QPoint(808, 100), journal);
    // On the right 1508 + 400 would pass the screen's 1600; on the left the journal starts at 800
    // - 8 - 400 = 392.
    QTest::newRow("left of it") << QRect(0, 0, 1600, 900) << QRect(800, 100, 700, 500)
                                << QRect(QPoint(392, 100), journal);
    // Neither side has 408 pixels, with 250 on the left and 50 on the right. Below, 50 + 500 + 8 =
    // 558 leaves enough height.
    QTest::newRow("below it") << QRect(0, 0, 1000, 1000) << QRect(250, 50, 700, 500)
                              << QRect(QPoint(250, 558), journal);
    // The status line and the buttons: the main window's last 120 pixels.
    QTest::newRow("nowhere whole: above the status line")
        << QRect(0, 0, 800, 600) << QRect(50, 50, 700, 500) << QRect(400, 0, 400, 300);
    // The part to keep clear starts at y = 539 - 120 = 419, because QRect::bottom() is top +
    // height - 1. From the screen's top at 200, less the gap of 8, 211 pixels remain for a journal
    // that wanted 300.
    QTest::newRow("nowhere whole, shortened")
        << QRect(0, 200, 800, 500) << QRect(50, 210, 700, 330) << QRect(400, 200, 400, 211);
}

void ProgressTest::journalPlacement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QRect, placed);
    // The same formula for all rows, so each expected place can be checked against it by hand.
    const QRect keepClear(main.left(), main.bottom() - 120, main.width(), 120);

    const QRect placement = JournalPlacement(screen, main, keepClear, QSize(400, 300), 100);

    QCOMPARE(placement, placed);
    // These two hold for any placement: wholly on the screen, and never over the status line and
    // the buttons.
    QVERIFY(screen.contains(placement));
    QVERIFY(!placement.intersects(keepClear));
}

void ProgressTest::contrastRatios_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("ratio");

    // The ratios WCAG gives for these pairs, to two decimals.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black, the same") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("a colour on itself") << QColor(0x80, 0x20, 0x40) << QColor(0x80, 0x20, 0x40) << 1.0;
    // WCAG asks for 4.5 between ordinary text and its background; this pair falls just below it.
    QTest::newRow("grey just short of readable") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    QTest::newRow("old failure red on a dark grey") << QColor(0xb0, 0x00, 0x20) << QColor(0x2a, 0x2a, 0x2a) << 1.96;
}

void ProgressTest::contrastRatios()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(double, ratio);

    // Rounded to two decimals before the comparison, since QCOMPARE on doubles tolerates only a
    // tiny relative difference.
    QCOMPARE(std::round(ContrastRatio(text, background) * 100) / 100, ratio);
}

void ProgressTest::readableColours_data()
{
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QList<QColor>>("backgrounds");
    QTest::addColumn<bool>("lighter");

    QTest::newRow("red on white, already readable")
        << QColor(0xb0, 0x00, 0x20) << QList<QColor>{Qt::white, QColor(0xf7, 0xf7, 0xf7)} << false;
    QTest::newRow("pure red on white") << QColor(Qt::red) << QList<QColor>{Qt::white} << false;
    // On two dark backgrounds the colour must become lighter, until it is readable on the less
    // favourable of the two.
    QTest::newRow("red on dark greys") << QColor(0xb0, 0x00, 0x20)
                                       << QList<QColor>{QColor(0x2a, 0x2a, 0x2a), QColor(0x42, 0x42, 0x42)} << true;
    QTest::newRow("purple on black") << QColor(0x6a, 0x1b, 0x9a) << QList<QColor>{Qt::black} << true;
    // The second colour is a text here, not a background: contrast is symmetric, so the same
    // function serves to darken a selection under white text.
    QTest::newRow("a blue selection under white text") << QColor(0x30, 0x8c, 0xc6) << QList<QColor>{Qt::white} << false;
}

// Readable on every background, with the hue it was given, changed only as far as needed.
void ProgressTest::readableColours()
{
    QFETCH(QColor, wanted);
    QFETCH(QList<QColor>, backgrounds);
    QFETCH(bool, lighter);

    const QColor readable = ReadableColour(wanted, backgrounds);

    for (const QColor& background : backgrounds) {
        QVERIFY2(ContrastRatio(readable, background) >= readableContrast,
                 qPrintable(readable.name() + " on " + background.name()));
    }
    // Colours are kept with 8 bits per channel, so turning one into HSL and back may move the hue
    // slightly; two degrees are allowed.
    QVERIFY(qAbs(readable.toHsl().hslHue() - wanted.toHsl().hslHue()) <= 2);
    const int change = readable.toHsl().lightness() - wanted.toHsl().lightness();
    // A change of 0 passes in both directions, as the row of the already readable red needs.
    QVERIFY(lighter ? change >= 0 : change <= 0);
    // One step less would not do, unless it was readable as it came.
    if (change != 0) {
        // One step back towards the colour asked for: if the lightness rose by 30, the colour
        // tried here rose by 29.
        const int back = change > 0 ? -1 : 1;
        const QColor hsl = readable.toHsl();
        const QColor lessChanged = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), hsl.lightness() + back);
        bool readableEverywhere = true;
        for (const QColor& background : backgrounds) {
            readableEverywhere = readableEverywhere && ContrastRatio(lessChanged, background) >= readableContrast;
        }
        // Failing on one background is enough. Were the lesser change readable on all of them, the
        // function would have moved the colour further than needed.
        QVERIFY(!readableEverywhere);
    }
}

using Trashes = std::vector<TrashUsed>;

void ProgressTest::keptVersionsTexts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Trashes>("trashes");
    QTest::addColumn<QString>("text");

    const TrashUsed home{TrashUsed::Drive::Home, "", "/home/lea/.local/share/Trash/files"};
    const TrashUsed key{TrashUsed::Drive::Removable, "CLE_USB", "/media/lea/CLE_USB/.Trash-1001/files"};
    const TrashUsed disk{TrashUsed::Drive::Fixed, "Données", "/mnt/Données/.Trash-1001/files"};
    // The same drive name as the key above but another trash folder on it, as when two users share
    // the key.
    const TrashUsed othersKey{TrashUsed::Drive::Removable, "CLE_USB", "/media/lea/CLE_USB/.Trash-1002/files"};
    QTest::newRow("home") << 3 << Trashes{home} << "3 versions remplacées ont été mises dans la corbeille.";
    QTest::newRow("none named: the system's own")
        << 1 << Trashes{} << "1 version remplacée a été mise dans la corbeille.";
    QTest::newRow("a key") << 1 << Trashes{key}
                           << "1 version remplacée a été mise dans la corbeille de la clé CLE_USB.";
    QTest::newRow("a disk, thousands") << 12345 << Trashes{disk}
                                       << "12\u202F345 versions remplacées ont été mises dans la corbeille du lecteur "
                                          "Données.";
    // The order in which the trashes were used does not matter for the home trash: it is named
    // first and the others follow in the order given.
    QTest::newRow("a key, then home: home first")
        << 2 << Trashes{key, home}
        << "2 versions remplacées ont été mises dans la corbeille et dans celle de la clé CLE_USB.";
    QTest::newRow("three drives") << 4 << Trashes{key, disk, home}
                                  << "4 versions remplacées ont été mises dans la corbeille, dans celle de la clé "
                                     "CLE_USB et dans celle du lecteur Données.";
    // Both trashes are on a drive of one name, so the sentence names the drive once.
    QTest::newRow("two users' trashes on one key") << 2 << Trashes{key, othersKey}
                                                   << "2 versions remplacées ont été mises dans la corbeille de la clé "
                                                      "CLE_USB.";
}

void ProgressTest::keptVersionsTexts()
{
    QFETCH(int, count);
    QFETCH(Trashes, trashes);
    QFETCH(QString, text);

    QCOMPARE(KeptVersionsText(std::size_t(count), trashes), text);
}

// No application object is created: the functions under test work on values and open no window.
QTEST_APPLESS_MAIN(ProgressTest)

#include "ProgressTest.moc"
