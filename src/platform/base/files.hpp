#pragma once
// Resource search paths, the writable directory and whole-file reads and writes.
// Resource names are relative ("res/csb/MainScene.csb"); they resolve against the resource root
// and then each search path, in the order added.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

// Where resources are found and read: the file system unless a back end installs another (a
// phone reads them from its application package, where no file system path reaches).
struct ResourceSource {
    std::function<bool(const std::string& path)> isFile;
    std::function<std::optional<std::string>(const std::string& path)> read;
};

class Files {
public:
    static Files& instance();

    // Where relative resource names are looked up first (the folder that holds "res/").
    void setResourceRoot(const std::string& dir);
    const std::string& resourceRoot() const { return root_; }
    // Appended behind the existing ones; relative paths are taken under the resource root.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void clearSearchPaths();

    // The directory the game may write to (created if missing); always ends with '/'. Stored as an
    // absolute path so files in it are found whatever the working directory or resource root.
    void setWritableDir(const std::string& dir);
    const std::string& writableDir() const { return writable_; }

    // Full path of an existing file: absolute names as they are, else root, then search paths.
    // Empty when nothing is found, and for relative names with a ".." part or any name with a NUL.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Whole file as bytes; nullopt when it is missing or unreadable.
    std::optional<std::string> read(const std::string& name) const;
    // The bytes of a resource at a path fullPath() gave; nullopt when it cannot be read.
    std::optional<std::string> readResource(const std::string& fullPath) const;

    // Resources come from `source` from now on; a source with an empty member, the file system.
    void setResourceSource(ResourceSource source);
    // Where resources arrive after the start (a browser fetches the loading screen's own first),
    // `arrived` says whether the rest is in; without one, everything is there from the start.
    void setArrivalCheck(std::function<bool()> arrived) { arrived_ = std::move(arrived); }
    bool allResourcesArrived() const { return !arrived_ || arrived_(); }
    // Whole file at a plain path (relative to the working directory, ".." allowed), for files the
    // player names or the game wrote; nullopt when it is missing, unreadable or not a regular file.
    static std::optional<std::string> readPath(const std::string& path);

    // Writes the whole file so that a crash leaves either the old or the new content: a temporary
    // file beside it (temporaryPath), flushed, renamed over the old one, the folder flushed. False
    // when it could not be written; the old file is then untouched. Each write has a temporary of
    // its own, so two writers of one path (two threads, or two processes on one folder) never
    // rename each other's half-written file into place. A path naming a device or a pipe is
    // written in place (never replaced by a file); a directory is refused.
    static bool writeAtomically(const std::string& path, const std::string& content);
    // A new name for each call: "<path>.tmp.<process id>.<counter>".
    static std::string temporaryPath(const std::string& path);
    // Removes what writers of `path` left behind when they were killed mid-write: temporaries of
    // other processes (and the plain "<path>.tmp" of older builds) last changed at least
    // `minAgeSeconds` ago. A younger one may be another process's write in progress; this
    // process's own are removed by the write that made them. Returns how many were removed.
    static int removeStaleTemporaries(const std::string& path, double minAgeSeconds);
    // True when no file is left at `path` (removed, or there was none).
    static bool removeFile(const std::string& path);

private:
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
    ResourceSource source_;
    std::function<bool()> arrived_;
};

} // namespace pf
