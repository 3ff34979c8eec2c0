#pragma once

#include <QString>

#include <optional>

namespace nimbral::server {

// Where the server keeps what must outlive it: an SQLite file (the default, for one node), or a
// PostgreSQL database that several nodes share. Given to --db as a path or as a URL:
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?host=SOCKET_FOLDER]
struct DatabaseLocation {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path; // SQLite's file
    // PostgreSQL's connection; an empty host means the local socket.
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;

    // Nullopt, with `error` saying why, for a URL that names no database or has parts not
    // understood here. Anything that is not a postgresql:// URL is an SQLite path.
    static std::optional<DatabaseLocation> parse(const QString& text, QString* error);
    // For the log: the URL without its password, or the path.
    QString describe() const;
};

} // namespace nimbral::server
