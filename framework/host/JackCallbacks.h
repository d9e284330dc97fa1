#pragma once

#include <pthread.h>

#include <type_traits>

namespace host {

// libjack ends its threads by asynchronous cancellation (at a client's close,
// or an open that failed), wherever they are. Landing in the program's code,
// a cancel could cut an allocation or a lock's holder short and leave the
// lock held for good (the next thread to take it waits forever), or end the
// program: unwinding from an instruction that is no call, in a function with
// cleanups, terminates. So every callback the program gives libjack is given
// as Uncancelled<&Callback>::Call, which holds cancellation off for the
// callback's body; a cancel sent meanwhile acts as the body returns, where
// the program holds nothing (a cancel held off is not sent again: it would
// wait for the thread's next cancellation point).
template <auto Callback>
struct Uncancelled;

template <class Result, class... Args, Result (*Callback)(Args...)>
struct Uncancelled<Callback> {
    // No cleanup of its own, the body kept out of line: a cancel landing
    // before the hold unwinds through it. Not noexcept: the thread's
    // cancellation unwinds through it.
    static Result Call(Args... args) {
        int before = PTHREAD_CANCEL_ENABLE;
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &before);
        if constexpr (std::is_void_v<Result>) {
            Body(args...);
            Restore(before);
        } else {
            const Result result = Body(args...);
            Restore(before);
            return result;
        }
    }

private:
    [[gnu::noinline]] static Result Body(Args... args) { return Callback(args...); }

    static void Restore(int before) {
        pthread_setcancelstate(before, nullptr);
        pthread_testcancel();
    }
};

} // namespace host
