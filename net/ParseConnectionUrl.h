#pragma once
// Splits a connection URL into Strings (see wince/ConnectionUrl.h for the rules). A null URL or
// one without "://" logs "ParseConnectionURL" and the stack trace and leaves every part null
// and the port 0. ref is always null: a '#' stays in the path or query.

#include <cstdint>

class String;

void ParseConnectionURL(String* url, String*& scheme, String*& host, int32_t& port, String*& path, String*& query,
                        String*& ref);
