// While a box is up SDL waits for the box's own process, a fork of ours, and
// its signal handlers only queue a quit that nobody reads: here the signals
// end the viewer at once, and the box's process is bound to die with it.
#include "platform/message_signals.h"
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

volatile sig_atomic_t box_up = 0;
pid_t box_owner = 0;
struct sigaction saved_term, saved_int;

void end_now(int) { _exit(0); }

// Runs in every child forked while a box is up. The check after prctl
// catches a viewer that ended between the fork and it.
void die_with_owner()
{
    if (!box_up)
        return;
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != box_owner)
        _exit(0);
}

} // namespace

void box_signals_begin()
{
    static const bool registered = pthread_atfork(nullptr, nullptr, die_with_owner) == 0;
    (void)registered;
    box_owner = getpid();
    box_up = 1;
    struct sigaction end{};
    end.sa_handler = end_now;
    sigemptyset(&end.sa_mask);
    sigaction(SIGTERM, &end, &saved_term);
    sigaction(SIGINT, &end, &saved_int);
}

void box_signals_end()
{
    sigaction(SIGTERM, &saved_term, nullptr);
    sigaction(SIGINT, &saved_int, nullptr);
    box_up = 0;
}
