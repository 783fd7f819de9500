#pragma once
// libcurl, loaded when the first FTP session opens rather than with the program: libcurl and
// the thirty libraries it brings (TLS, Kerberos, LDAP, SSH...) would otherwise be loaded and
// relocated at every start, for an upload that most runs never make.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace platform::curl {

struct Library {
    bool loaded = false;
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    void (*easy_cleanup)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    void (*free)(void*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int);
};

// The library, loaded (and globally initialised) on first call; loaded is false when it
// is not installed.
const Library& Lib();

} // namespace platform::curl
