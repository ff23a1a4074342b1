// The machine's proxy, as its environment names it.
#pragma once

#include <common/vyn_connector_common.h>

#include <string>

namespace exchange {

// The URL in the environment variable https_proxy, or else HTTPS_PROXY; empty where there is none.
std::string ProxyUrlOfThisMachine();

// Takes "http://user:password@host:port" apart, all but the host being optional. Throws std::runtime_error, and does
// not quote the URL: there may be a password in it.
vyn_connector::ProxySettings ParseProxyUrl(const std::string& text);

} // namespace exchange
