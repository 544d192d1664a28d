// While a box is up SDL waits for the box's own process, a fork of ours, and
// while the configuration script runs nothing takes events at all; either
// way SDL's signal handlers only queue a quit that nobody reads. Here the
// signals end the viewer at once, and a box's process is bound to die with it.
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

// The handlers each phase replaced, put back at its end.
struct saved_handlers {
    struct sigaction term, intr;
};
saved_handlers before_box, before_quit;

void end_now(int) { _exit(0); }

// A signal the viewer was started ignoring stays ignored: SDL leaves it so,
// and the running viewer goes on through it. One left at its default already
// ends the process, by the signal, as a tool without SDL's handlers wants.
void end_on_signal(int sig, struct sigaction &saved)
{
    sigaction(sig, nullptr, &saved);
    if (!(saved.sa_flags & SA_SIGINFO) && (saved.sa_handler == SIG_IGN || saved.sa_handler == SIG_DFL))
        return;
    struct sigaction end {};
    end.sa_handler = end_now;
    sigemptyset(&end.sa_mask);
    sigaction(sig, &end, nullptr);
}

void end_on_signals(saved_handlers &saved)
{
    end_on_signal(SIGTERM, saved.term);
    end_on_signal(SIGINT, saved.intr);
}

void restore(const saved_handlers &saved)
{
    sigaction(SIGTERM, &saved.term, nullptr);
    sigaction(SIGINT, &saved.intr, nullptr);
}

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

}  // namespace

void box_signals_begin()
{
    static const bool registered = pthread_atfork(nullptr, nullptr, die_with_owner) == 0;
    (void)registered;
    box_owner = getpid();
    box_up = 1;
    end_on_signals(before_box);
}

void box_signals_end()
{
    restore(before_box);
    box_up = 0;
}

void quit_signals_begin() { end_on_signals(before_quit); }

void quit_signals_end() { restore(before_quit); }
