// The coroutine library as `al::coro`: <coroutine> where the standard library has it, else the
// <experimental/coroutine> of an older libc++ (the browser build's), which offers the same
// names. Code that writes coroutines includes this, never one of the two headers.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace al {
namespace coro = std;
}  // namespace al
#else
#include <experimental/coroutine>
namespace al {
namespace coro = std::experimental;
}  // namespace al
#endif
