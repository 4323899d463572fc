/*
 * Holds up reads of one path with a fanotify permission mark, runs the caller's action, then
 * allows the read. A thread does the answering, polling one descriptor for events and another that
 * the destructor writes to end it. If setup fails, no thread starts and problem_ says why.
 */
#include "tests/support/ReadWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

// Permission events need a content class such as FAN_CLASS_CONTENT.
ReadWatch::ReadWatch(const std::string& path, std::function<void()> onRead)
    : onRead(std::move(onRead))
    , notifications(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC))
    , stopRequest(eventfd(0, EFD_CLOEXEC))
{
    if (notifications < 0 || stopRequest < 0 ||
        fanotify_mark(notifications, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
        problem_ = std::string("cannot watch reads here (fanotify, as root): ") + std::strerror(errno);
        return;
    }
    answering = std::thread([this] { answerReads(); });
}

ReadWatch::~ReadWatch()
{
    if (answering.joinable()) {
        // Wakes the poll, which has no timeout; the descriptors may be closed only after the join,
        // as the thread uses them.
        eventfd_write(stopRequest, 1);
        answering.join();
    }
    // Reads still waiting for an answer go on once nobody listens.
    for (const int fd : {notifications, stopRequest}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void ReadWatch::answerReads()
{
    alignas(fanotify_event_metadata) char events[4096];
    for (;;) {
        pollfd waited[2] = {{notifications, POLLIN, 0}, {stopRequest, POLLIN, 0}};
        const int ready = poll(waited, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || waited[1].revents != 0) {
            return;
        }
        ssize_t length = read(notifications, events, sizeof events);
        auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
        for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
            // A queue overflow comes without a descriptor, and no read waits on it.
            if (event->fd < 0) {
                continue;
            }
            // Runs on the answering thread, so an action that read the watched file would wait for
            // itself.
            onRead();
            const fanotify_response allowed{event->fd, FAN_ALLOW};
            const bool answered = write(notifications, &allowed, sizeof allowed) == sizeof allowed;
            close(event->fd);
            if (!answered) {
                return; // the read waits until the watch goes
            }
        }
    }
}
