// Where the archive is: program settings and command-line texts.
#include "archive/archive_location.h"

#include <gtest/gtest.h>

#include <map>

using namespace archive;
using Kind = ArchiveLocation::Kind;

namespace {

// Two table-driven tests turn either a set of settings keys or one command-line text into an
// ArchiveLocation. Each flattens the result into a single string, so one comparison covers the
// parts that matter for its kind.
TEST(ArchiveLocation, FromProgramSettings) {
    // Without a Host the location stays SQLite even if Driver asks for postgres. With one, gaps
    // are filled: port "x" becomes 5432 and a missing Database becomes orvel, while a missing User
    // leaves the end of "db/5432/orvel/" empty.
    const struct {
        std::map<QString, QString> keys;
        Kind kind;
        QString place;  // file, or host/port/database/user
    } cases[] = {
        {{}, Kind::SQLite, "/data/archive.sqlite"},
        {{{"File", "/mnt/a.sqlite"}}, Kind::SQLite, "/mnt/a.sqlite"},
        {{{"Driver", "postgres"}}, Kind::SQLite, "/data/archive.sqlite"},  // no host
        {{{"Driver", "PostgreSQL"}, {"Host", "db"}}, Kind::PostgreSQL, "db/5432/orvel/"},
        {{{"Driver", "postgres"},
          {"Host", "db"},
          {"Port", "6000"},
          {"Database", "lab"},
          {"User", "bench"}},
         Kind::PostgreSQL,
         "db/6000/lab/bench"},
        {{{"Driver", "postgres"}, {"Host", "db"}, {"Port", "x"}},
         Kind::PostgreSQL,
         "db/5432/orvel/"},
    };
    for (const auto& c : cases) {
        const ArchiveLocation l = LocationFromSettings(
            [&](const QString& key) {
                // An absent key is answered with a null QString, which stands for "not set".
                const auto it = c.keys.find(key);
                return it == c.keys.end() ? QString() : it->second;
            },
            "/data");
        EXPECT_EQ(l.kind, c.kind) << c.place.toStdString();
        const QString place =
            l.kind == Kind::SQLite
                ? l.file
                : QStringLiteral("%1/%2/%3/%4").arg(l.host).arg(l.port).arg(l.database, l.user);
        EXPECT_EQ(place, c.place);
    }
}

TEST(ArchiveLocation, FromCommandLineText) {
    // In the last text nothing follows the @, so the host comes from the query part, here a
    // directory. The absent port becomes 5432 and the absent password leaves a trailing slash.
    const struct {
        const char* text;
        Kind kind;
        QString place;
    } cases[] = {
        {"/tmp/a.sqlite", Kind::SQLite, "/tmp/a.sqlite"},
        {"archive.sqlite", Kind::SQLite, "archive.sqlite"},
        {"postgres://bench:pw@db.lab:6000/orvel", Kind::PostgreSQL, "db.lab/6000/orvel/bench/pw"},
        {"postgresql://bench@/lab?host=/tmp/pg", Kind::PostgreSQL, "/tmp/pg/5432/lab/bench/"},
    };
    for (const auto& c : cases) {
        const ArchiveLocation l = LocationFromText(c.text);
        EXPECT_EQ(l.kind, c.kind) << c.text;
        // Unlike the settings test, the password is compared too, since the text can carry one.
        const QString place = l.kind == Kind::SQLite ? l.file
                                                     : QStringLiteral("%1/%2/%3/%4/%5")
                                                           .arg(l.host)
                                                           .arg(l.port)
                                                           .arg(l.database, l.user, l.password);
        EXPECT_EQ(place, c.place) << c.text;
    }
}

}  // namespace
