// Domain to ASCII (UTS 46 non-transitional, as URLs use it) on top of libidn2, with the checks
// libidn2 leaves out: "xn--" labels are decoded and re-validated, and forbidden domain code points
// are refused here rather than by libidn2's STD3 flag, which deletes characters instead.
// This and idna.cpp are the only files that know libidn2 exists.
#pragma once

#include <string>
#include <string_view>

#include "url/result.hpp"

namespace url::detail {

/// True for the code points no domain may hold after mapping (controls, space, "%", "/", ":",
/// "?", "@", "[", "]", "\", "^", "|", "<", ">", "#", DEL).
bool is_forbidden_domain_code_point(unsigned char c);

/// True for the code points no opaque host may hold (the domain set without controls, "%", DEL).
bool is_forbidden_host_code_point(unsigned char c);

/// Maps a percent-decoded, valid UTF-8 domain to its lower-case ASCII form ("EXAMPLE.com",
/// "bücher.de" -> "xn--bcher-kva.de"). Empty labels are kept ("a..b"). ASCII labels and the
/// domain are not limited in length, as browsers do not limit them; a label that is or becomes an
/// "xn--" label is refused above 63 bytes, because libidn2 encodes none longer. O(length).
Result<std::string> domain_to_ascii(std::string_view domain);

} // namespace url::detail
