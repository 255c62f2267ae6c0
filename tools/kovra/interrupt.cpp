/*
 * Turns SIGINT into a polled flag while an instance lives, then restores the earlier handling.
 */
#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace kovra {

namespace {

std::atomic<bool> pedido = false;
// Holds a single saved action, so instances must not overlap.
struct sigaction anterior {};

extern "C" void aoInterromper(int) { pedido = true; }

} // namespace

InterruptRequest::InterruptRequest()
{
    // Drops a request left over from an earlier instance.
    pedido = false;
    struct sigaction a {};
    a.sa_handler = aoInterromper;
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, &anterior);
}

InterruptRequest::~InterruptRequest() { sigaction(SIGINT, &anterior, nullptr); }

bool InterruptRequest::requested() { return pedido; }

} // namespace kovra
