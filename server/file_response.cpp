/*
 * Opens a file under a served folder and builds its 200 head, or a generated 404 or 500 instead.
 * FileEnginePath joins the folder and the relative path, and OpenRegularFile turns the result into
 * a native descriptor that refers to a regular file. BuildFileResponse then stats that descriptor
 * for Content-Length and Last-Modified, writes the head through FileHeader, and either hands the
 * descriptor on for GET or closes it for HEAD.
 */
#include "server/file_response.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "server/mime_table.h"
#include "server/responses.h"

namespace lf {
namespace {

// A regular file opened for reading; -1 for anything else (missing, no rights, a folder, a
// device or a pipe, which could block or never end).
int OpenRegularFile(const std::string& enginePath) {
    // A path holding a NUL would be cut short at c_str() and name some other file, so it is
    // refused here.
    if (enginePath.find('\0') != std::string::npos) {
        return -1;
    }
    std::optional<std::string> native = platform::NativePath(enginePath);
    if (!native || native->empty()) {
        return -1;
    }
    // O_NONBLOCK keeps the open itself from waiting on a pipe with no writer; it is cleared again
    // below once the descriptor is known to be a regular file.
    int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

std::string FileHeader(const FileRequest& request, const struct stat& info) {
    ContentTypeChoice type = ContentTypeFor(request.relativePath);
    std::string header = "HTTP/1.1 200 OK\r\nDate: " + HttpDateNow();
    if (!request.authenticationInfo.empty()) {
        header.append("\r\n").append(request.authenticationInfo);
    }
    header.append("\r\nServer: ").append(kServerHeaderValue);
    header.append("\r\nLast-Modified: ").append(HttpDateFrom(info.st_mtim.tv_sec));
    header.append("\r\nAccept-Ranges: none\r\nConnection: close\r\nContent-Length: ");
    header.append(std::to_string(static_cast<unsigned long long>(info.st_size)));
    header.append("\r\nContent-Type: ").append(type.contentType).append(type.encodingLine);
    header.append("\r\n\r\n");
    return header;
}

}  // namespace

std::string FileEnginePath(std::string_view servedFolder, std::string_view relativePath) {
    std::string folder(servedFolder);
    // Example: served "C:\dir\\" and relative "\a.txt" become "C:\dir" and "a.txt", joined as
    // "C:\dir\a.txt".
    while (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    size_t start = relativePath.find_first_not_of('\\');
    std::string path = folder + "\\";
    if (start != std::string_view::npos) {
        path.append(relativePath.substr(start));
    }
    // With no served folder the joined path starts with a lone separator, which is dropped: "" and
    // "C:\f.txt" give "C:\f.txt".
    if (servedFolder.empty()) {
        path.erase(0, 1);
    }
    return path;
}

Response BuildFileResponse(const FileRequest& request, UiLanguage language) {
    int fd = OpenRegularFile(FileEnginePath(request.servedFolder, request.relativePath));
    if (fd < 0) {
        return GeneratedResponse(ResponseKind::NotFound, language, request.isHead);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) {
        ::close(fd);
        return GeneratedResponse(ResponseKind::InternalError, language, request.isHead);
    }
    Response response;
    response.text = FileHeader(request, info);
    response.listingHeaderLength = static_cast<int64_t>(response.text.size());
    response.responseCode = "200 OK";
    if (request.isHead) {
        ::close(fd);
    } else {
        response.file = FileBody{fd, static_cast<uint64_t>(info.st_size)};
    }
    return response;
}

}  // namespace lf
