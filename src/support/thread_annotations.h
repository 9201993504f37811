// Annotations that let clang's -Wthread-safety check the locking: which
// mutex guards a member, which lock a function needs or must not hold.
// Other compilers see nothing. The threads stage of the test command builds
// with clang and makes every finding an error.
#ifndef WORTREG_SUPPORT_THREAD_ANNOTATIONS_H_
#define WORTREG_SUPPORT_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
#define WORTREG_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define WORTREG_THREAD_ANNOTATION(x)
#endif

// On a class: a lock (Mutex).
#define CAPABILITY(x) WORTREG_THREAD_ANNOTATION(capability(x))
// On a class: an object that holds a lock for its lifetime (MutexLock).
#define SCOPED_CAPABILITY WORTREG_THREAD_ANNOTATION(scoped_lockable)
// On a member: read and written only with the lock held.
#define GUARDED_BY(x) WORTREG_THREAD_ANNOTATION(guarded_by(x))
// On a function: called with the lock held, which it keeps.
#define REQUIRES(...) WORTREG_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: takes the lock, and holds it on return.
#define ACQUIRE(...) WORTREG_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// On a function: lets the lock go.
#define RELEASE(...) WORTREG_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function: called without the lock, which it takes itself.
#define EXCLUDES(...) WORTREG_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: where the analysis cannot follow, said why beside it.
#define NO_THREAD_SAFETY_ANALYSIS WORTREG_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // WORTREG_SUPPORT_THREAD_ANNOTATIONS_H_
