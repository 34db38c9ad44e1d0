#pragma once

// The one object of type T that a command works on, made on first use and never destroyed: the
// process ends soon after the command, and the system takes back the memory of a document of
// millions of items whole, much faster than freeing them one by one. It stays reachable, so a leak
// check does not count it.
template <typename T>
T &keptUntilExit()
{
    static T *const kept = new T();
    return *kept;
}
