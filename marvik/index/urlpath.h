#pragma once

#include <string>
#include <string_view>

// `url` as the download fetches it: the whole URL as libcurl's parser gives it back, a URL
// without a scheme ("host/dir/") taken as http; "" when the URL cannot be parsed (the download
// then fails). GetUrlPath and UrlPathFileName read URLs the same way.
std::string AbsoluteUrl(const std::string& url);

// The path component of `url`, with its leading "/" and without query or fragment; "/" for a
// URL that ends at its host name; "" when the URL cannot be split.
std::string GetUrlPath(const std::string& url);

// GetUrlPath(url) as one file name, each "/" as "_", followed by `suffix`. A URL with a query
// or a fragment adds "#" and them ("?" and "#" included) before `suffix`, every byte other than
// letters, digits and "-._~=&" as "%XX", so that pages told apart only by their query get
// names of their own; the name of a URL without either is its path alone. A name too long to
// be written (over 244 bytes, which leaves room in NAME_MAX for a crash-safe write's temporary
// name) is cut and ends in "~", 16 hex digits of a hash of the whole name, and `suffix`.
std::string UrlPathFileName(const std::string& url, std::string_view suffix);
