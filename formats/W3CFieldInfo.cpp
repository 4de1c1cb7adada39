/*
 * Maps a field name from a log's "#Fields" directive to a row of a constant table holding its
 * label, image, description and example. The lookup scans from the top and returns the row number,
 * which the log keeps per column and uses as an index into the table. The icon numbers run from 0
 * to 16, and W3CExtendedLog adds 17 to reach a field's second look, so an icon of 17 or more would
 * run into the second looks.
 */
#include "formats/W3CFieldInfo.h"

#include "platform/AsciiText.h"

namespace {

// Equal without regard to ASCII case over at most n characters.
bool EqualsNoCase(const char* a, const char* b, std::size_t n)
{
    // The limit n keeps the loop inside the fixed-size array that a points to.
    for (std::size_t i = 0; i < n; ++i) {
        // Tested before the end check so that a shorter b stops the loop at its own terminator and
        // is not read beyond it. For "time" against "time-taken" the fifth characters, the
        // terminator and "-", differ, so a mere prefix does not match.
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
        // Both characters are equal here, so a zero in a means that b ends at the same place.
        if (a[i] == 0)
            return true;
    }
    // Reached only when n characters agree with no terminator among them.
    return true;
}

} // namespace

// "c-auth-id" is listed twice; the first row is the one found.
const W3CFieldInfo kW3CFields[27] = {
    {"date", "Request Date", 1, "Date on which the request was received by the server", "2024-03-05"},
    {"time", "Request Time", 2, "Time at which the request was received by the server", "14:02:17"},
    {"time-taken", "Time to Serve", 13, "Time taken to complete the request(in seconds)", "0.031"},
    {"bytes", "Bytes Sent", 8, "Number of bytes transferred from the server to the client", "5120"},
    {"cached", "Cache Hit", 16, "Indicates if the request was fulfilled using cached content ", "1"},
    {"c-ip", "Client IP Address", 6, "IP address of the host(client) making the request", "192.0.2.17"},
    {"s-ip", "Server IP Address", 3, "IP address of the host(server) fulfilling the request", "198.51.100.4"},
    {"c-dns", "Client Hostname", 6, "Resolved DNS hostname of the host(client) making the request",
     "client.example.net"},
    {"s-dns", "Server Hostname", 3, "Resolved DNS hostname of the host fulfilling the request", "www.example.org"},
    {"s-port", "Server Port", 10, "Port number of the listener fulfilling the request", "443"},
    {"sc-status", "Status Code", 14, "HTTP response code returned from the server", "200"},
    {"sc-comment", "Status Comment", 0, "Comment that defines the server status code", "OK"},
    {"c-auth-id", "Authenticated User Name", 7, "Name or identifier of the authenticated user", "jdoe"},
    {"cs-username", "User Name", 7, "Name or identifier of client user", "EXAMPLE\\jdoe"},
    {"cs-method", "Request Method", 4, "HTTP method of the request", "GET"},
    {"cs-protocol", "Transport Protocol", 16, "HTTP protcol version string", "HTTP/1.1"},
    {"cs-uri", "Request URI", 5, "Requested Uniform Resource Identifier(Request-URI)", "/catalog/list?page=2"},
    {"cs-uri-stem", "Request Stem", 11, "Stem(path) component of the requested URI", "/catalog/list"},
    {"cs-uri-query", "Request Query String", 16, "Query component of the requested URI", "page=2"},
    {"cs(User-Agent)", "User Agent", 9, "Information about the user agent(browser) originating the request",
     "Mozilla/5.0+(X11;+Linux+x86_64)"},
    {"cs(Cookie)", "Cookie String", 12, "Cookie name-value pairs separated by a semicolon and space character",
     "session=4f2a;+theme=dark"},
    {"cs(Referrer)", "Referrer", 15,
     "URI of the resource(typically a web site) from which the requested URI was obtained",
     "https://www.example.org/catalog"},
    {"c-auth-id", "Authenticated User Name", 9, "Name or identifier of the authenticated user", "jdoe"},
    {"s-sitename", "Site Name", 16, "Name of the server that the webserver sets up", "W3SVC1"},
    {"sc-win32-status", "Win32 Status", 16,
     "Debug status code - an internal status code specific to Microsoft IIS Web server", "0"},
    {"sc-bytes", "Bytes Sent", 8, "Number of bytes transferred from the server to the client", "5120"},
    {"cs-bytes", "Bytes Received", 8, "Number of bytes transferred from the client to the server", "412"},
};

int FindW3CField(const char* name)
{
    // The name must not be null, as its first character is read at once. "CS-URI" gives 16, the
    // row of "cs-uri", and "c-auth-id" gives 12, never 22.
    for (std::size_t i = 0; i < kW3CFieldCount; ++i)
        if (EqualsNoCase(kW3CFields[i].field, name, sizeof kW3CFields[i].field))
            return static_cast<int>(i);
    // The log then shows the field under its own name and picks an image by column number.
    return -1;
}
