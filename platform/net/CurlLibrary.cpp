/*
 * Opens libcurl at run time and fills a table with its functions, once for the whole process, on
 * the first call to Lib.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::curl {

namespace {

template <class F>
bool Bind(void* lib, const char* name, F& f)
{
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

Library Load()
{
    Library l{};
    // The handle is not closed, since the table's pointers lead into the library.
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return l;
    // The first missing function ends the chain and leaves later pointers null, so callers must
    // test loaded before using the table.
    l.loaded = Bind(lib, "curl_global_init", l.global_init) && Bind(lib, "curl_easy_init", l.easy_init) &&
               Bind(lib, "curl_easy_setopt", l.easy_setopt) && Bind(lib, "curl_easy_perform", l.easy_perform) &&
               Bind(lib, "curl_easy_cleanup", l.easy_cleanup) && Bind(lib, "curl_slist_append", l.slist_append) &&
               Bind(lib, "curl_slist_free_all", l.slist_free_all) && Bind(lib, "curl_free", l.free) &&
               Bind(lib, "curl_url", l.url) && Bind(lib, "curl_url_cleanup", l.url_cleanup) &&
               Bind(lib, "curl_url_set", l.url_set) && Bind(lib, "curl_url_get", l.url_get);
    if (l.loaded)
        l.loaded = l.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return l;
}

} // namespace

const Library& Lib()
{
    static std::once_flag once;
    static Library lib;
    // Threads that arrive during the first load wait here until it has finished.
    std::call_once(once, [] { lib = Load(); });
    return lib;
}

} // namespace platform::curl
