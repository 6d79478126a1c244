#ifndef PLATFORM_TQ_PROCESS_LIFETIME_H
#define PLATFORM_TQ_PROCESS_LIFETIME_H

#include <type_traits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAREK_LEAK_CHECKS 1
#endif
#endif
#if !defined(TOVAREK_LEAK_CHECKS) && defined(__SANITIZE_ADDRESS__)
#define TOVAREK_LEAK_CHECKS 1
#endif

#ifdef TOVAREK_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

// Marks a heap object that the design keeps until the process ends, with
// nobody to free it, so that the leak check at exit does not report it once
// the last pointer to it is gone. Only that object and what is reachable
// from it are left out: memory it does not hold is still reported, whoever
// allocated it. Does nothing in a build without the leak sanitizer.
template<typename T> void keepForProcessLifetime(const T *object)
{
#ifdef TOVAREK_LEAK_CHECKS
    if (!object)
        return;
    // The check wants the start of the allocation: for a class with a
    // virtual table that is its most derived object, not this base.
    if constexpr (std::is_polymorphic_v<T>)
        __lsan_ignore_object(dynamic_cast<const void *>(object));
    else
        __lsan_ignore_object(object);
#else
    (void)object;
#endif
}

} // namespace platform

#endif // PLATFORM_TQ_PROCESS_LIFETIME_H
