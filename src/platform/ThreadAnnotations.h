/*
 * Maps the short annotation names onto Clang attributes, so clang's -Wthread-safety can check
 * which mutex a member needs and which lock a function takes or requires.
 */
#pragma once

// Clang's thread-safety analysis (-Wthread-safety): which lock guards which
// member and which function needs or takes which lock. Other compilers see
// nothing.
#if defined(__clang__)
#define ONDRIX_THREAD_ANNOTATION(x) __attribute__((x))
#else
// Here every annotation expands to nothing, so the marked code still builds unchanged.
#define ONDRIX_THREAD_ANNOTATION(x)
#endif

// Each macro wraps the Clang attribute of the matching name, through one switch, so all of them
// turn on or off together.
#define CAPABILITY(x) ONDRIX_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ONDRIX_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ONDRIX_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) ONDRIX_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) ONDRIX_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) ONDRIX_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) ONDRIX_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) ONDRIX_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ONDRIX_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ONDRIX_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) ONDRIX_THREAD_ANNOTATION(assert_capability(x))
#define EXCLUDES(...) ONDRIX_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) ONDRIX_THREAD_ANNOTATION(lock_returned(x))
// Turns the check off for one function whose locking the analysis cannot follow.
#define NO_THREAD_SAFETY_ANALYSIS ONDRIX_THREAD_ANNOTATION(no_thread_safety_analysis)
