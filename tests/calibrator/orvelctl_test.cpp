// orvelctl as a process: binds the built library from beside itself and
// drives the built-in simulator on the virtual clock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string errors;  // standard error, when asked for apart
};

// Runs orvelctl with `arguments`, standard error sent to `errorsTo` (a
// shell redirection), with the `environment` assignments before it.
Result Run(const std::string& arguments, const std::string& errorsTo,
           const std::string& environment = "") {
    Result result;
    const std::string command =
        environment + " " + std::string(ORVELCTL_PATH) + " " + arguments + " " + errorsTo;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Standard error is dropped, or with `withErrors` appended after standard
// output.
Result Orvelctl(const std::string& arguments, bool withErrors = false) {
    return Run(arguments, withErrors ? "2>&1" : "2>/dev/null");
}

// Standard output and standard error apart. The tests run side by side, so
// each keeps its standard error in a file of its own.
Result OrvelctlApart(const std::string& arguments, const std::string& environment = "") {
    const std::string errors = std::string(ARCHIVE_DIR) + "/stderr_" +
                               testing::UnitTest::GetInstance()->current_test_info()->name() +
                               ".txt";
    Result result = Run(arguments, "2>" + errors, environment);
    std::FILE* file = std::fopen(errors.c_str(), "rb");
    if (file != nullptr) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            result.errors.append(buffer, n);
        std::fclose(file);
    }
    return result;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

TEST(OrvelctlProcess, SettingsOfTheSimulatedBrask) {
    const Result r = Orvelctl("--simulate brask --virtual-clock settings");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("family: Brask"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("type code: 84"), std::string::npos);
    EXPECT_NE(r.out.find("range: 0.000 .. 600.000 kPa"), std::string::npos);
    EXPECT_NE(r.out.find("serial number: 0417"), std::string::npos);
    EXPECT_NE(r.out.find("channel module: fitted"), std::string::npos);
}

// Each of the simulated bench's transmitters, verified against its own
// range and output form, shows its known error: zero + span x percent.
TEST(OrvelctlProcess, VerifyPrintsTheResultTableAsCsv) {
    const struct {
        int channel;
        const char* device;  // range (kPa) and output form of the transmitter
        double upper;
        double zero, span;
    } kChannels[] = {
        {1, "--range 0:600 --output 4:20", 600.0, 0.05, 0.0},
        {2, "--range 0:600 --output 4:20", 600.0, -0.08, 0.06},
        {3, "--range 0:250 --output 0:5", 250.0, 0.12, -0.04},
        {4, "--range 0:400 --output 20:4", 400.0, 0.0, 0.05},
    };
    for (const auto& c : kChannels) {
        const Result r =
            Orvelctl("--simulate brask --virtual-clock verify --points 0,25,50,75,100 --channels " +
                     std::to_string(c.channel) + " " + c.device);
        ASSERT_EQ(r.exitCode, 0) << c.channel << "\n" << r.out;
        const std::vector<std::string> lines = Split(r.out, '\n');
        ASSERT_EQ(lines.size(), 1u + 5u) << r.out;
        EXPECT_EQ(lines[0].rfind("point,percent,reference_kPa,channel,", 0), 0u);
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> f = Split(lines[i], ',');
            ASSERT_EQ(f.size(), 10u) << lines[i];
            const double percent = std::stod(f[1]);
            EXPECT_EQ(std::stoi(f[3]), c.channel);
            EXPECT_NEAR(std::stod(f[2]), percent * c.upper / 100.0, 0.3) << lines[i];
            EXPECT_NEAR(std::stod(f[7]), c.zero + c.span * percent / 100.0, 0.015) << lines[i];
            EXPECT_EQ(f[9], "yes");
        }
    }
}

TEST(OrvelctlProcess, VerifyKeepsItsRunInTheArchiveAndHistoryPrintsIt) {
    const std::string archive = std::string(ARCHIVE_DIR) + "/verify_history.sqlite";
    std::remove(archive.c_str());
    const std::string where = " --archive " + archive;
    const Result none = Orvelctl(
        "--simulate brask --virtual-clock verify --points 0,100"
        " --channels 1 --serials X-1 --no-archive" +
        where);
    ASSERT_EQ(none.exitCode, 0) << none.out;
    EXPECT_EQ(std::fopen(archive.c_str(), "r"), nullptr);

    for (int run = 0; run < 2; ++run) {
        const Result r = Orvelctl(
            "--simulate brask --virtual-clock verify --points 0,100"
            " --channels 1,2 --serials X-1,X-2" +
            where);
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    const Result h = Orvelctl("history --serial X-2" + where);
    ASSERT_EQ(h.exitCode, 0) << h.out;
    const std::vector<std::string> lines = Split(h.out, '\n');
    ASSERT_EQ(lines.size(), 1u + 2u * 2u) << h.out;
    EXPECT_EQ(lines[0].rfind("run,ended_utc,kind,stopped,protocol,channel,serial,", 0), 0u);
    for (size_t i = 1; i < lines.size(); ++i) {
        // 31 fields; getline drops the last, the template, empty without
        // a protocol.
        const std::vector<std::string> f = Split(lines[i] + ",", ',');
        ASSERT_EQ(f.size(), 31u) << lines[i];
        EXPECT_EQ(f[2], "verification");
        // Traceable by itself: operator, workstation, program and the
        // library that ran it.
        EXPECT_FALSE(f[18].empty()) << lines[i];
        EXPECT_FALSE(f[19].empty()) << lines[i];
        EXPECT_EQ(f[20].rfind("orvelctl ", 0), 0u) << lines[i];
        EXPECT_EQ(f[21].rfind("liborvel.so sha256:", 0), 0u) << lines[i];
        EXPECT_EQ(f[5], "2");  // channel
        EXPECT_EQ(f[6], "X-2");
        // Channel 2's known error: -0.08 at 0 %, -0.08 + 0.06 at 100 %.
        const double expected = f[10] == "0.00" ? -0.08 : -0.02;
        EXPECT_NEAR(std::stod(f[16]), expected, 0.02) << lines[i];
    }
    // A run that never accepts its first point ends stopped: kept as such,
    // with no verdict on the transmitter.
    const Result stopped = Orvelctl(
        "--simulate brask --virtual-clock verify --points 0,100 --channels 2 --serials X-2"
        " --allowed-error 0.0001 --strict" +
        where);
    ASSERT_EQ(stopped.exitCode, 4) << stopped.out;
    const std::vector<std::string> after =
        Split(Orvelctl("history --serial X-2" + where).out, '\n');
    ASSERT_EQ(after.size(), lines.size() + 1);
    const std::vector<std::string> f = Split(after.back() + "x", ',');
    ASSERT_EQ(f.size(), 31u) << after.back();
    EXPECT_EQ(f[3], "yes");  // stopped
    EXPECT_EQ(f[8], "");     // passed: no verdict
    EXPECT_EQ(f[9], "");     // no point
    EXPECT_EQ(Orvelctl("history --serial nobody" + where).out.find('\n') + 1, lines[0].size() + 1);
    EXPECT_EQ(Orvelctl("history").exitCode, 1);

    // Verified today with the default interval: due in a year, not within 30 days.
    const Result soon = Orvelctl("due --days 30" + where);
    EXPECT_EQ(soon.exitCode, 0);
    EXPECT_EQ(soon.out, "serial,name,model,last_verified,interval_months,due,days_left,state\n");
    const Result year = Orvelctl("due --days 400 --interval 12" + where);
    const std::vector<std::string> dueLines = Split(year.out, '\n');
    ASSERT_EQ(dueLines.size(), 3u) << year.out;
    EXPECT_EQ(dueLines[1].rfind("X-1,", 0), 0u) << year.out;
    EXPECT_NE(dueLines[1].find(",12,"), std::string::npos) << year.out;
    EXPECT_NE(dueLines[1].find(",due"), std::string::npos) << year.out;

    // The archive's hash chain (its start, two runs and the stopped one) is
    // whole as written; a point changed behind the program's back is named.
    const Result whole = OrvelctlApart("archive check" + where);
    EXPECT_EQ(whole.exitCode, 0) << whole.out << whole.errors;
    EXPECT_NE(whole.out.find("chain whole, 4 entries"), std::string::npos) << whole.out;
    {
        int argc = 1;
        char name[] = "orvelctl_tests";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "behind");
            db.setDatabaseName(QString::fromStdString(archive));
            ASSERT_TRUE(db.open());
            QSqlQuery edit(db);
            ASSERT_TRUE(edit.exec("UPDATE run_points SET reduced_error = 0 WHERE run_id = 2"));
            db.close();
        }
        QSqlDatabase::removeDatabase("behind");
    }
    const Result broken = OrvelctlApart("archive check" + where);
    EXPECT_EQ(broken.exitCode, 4) << broken.out << broken.errors;
    // The start, the first run, then the second: entry 3.
    EXPECT_NE(broken.errors.find("chain entry 3 (run "), std::string::npos) << broken.errors;
    EXPECT_NE(broken.errors.find("does not match its hash"), std::string::npos) << broken.errors;
}

// The exit code tells the verification's result: 0 every channel within
// tolerance, 5 completed with a channel out of it, 4 not completed (a strict
// run that cannot accept a point), and the rows recorded are printed.
TEST(OrvelctlProcess, VerifyExitCodeTellsTheResult) {
    struct Case {
        const char* arguments;
        int exitCode;
        size_t rows;
    };
    const Case cases[] = {
        {"--points 0,50,100 --channels 1,2", 0, 3 * 2},
        {"--points 0,50,100 --channels 1,2 --allowed-error 0.0001", 5, 3 * 2},
        {"--points 0,50,100 --channels 1,2 --allowed-error 0.0001 --strict", 4, 0},
        // Channel 4's error grows with the pressure: the last point is never
        // accepted, the two before it are printed.
        {"--points 0,50,100 --channels 4 --range 0:400 --output 20:4 --allowed-error 0.05 "
         "--strict",
         4, 2},
    };
    for (const Case& c : cases) {
        const Result r =
            Orvelctl(std::string("--simulate brask --virtual-clock verify ") + c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.out;
        const std::vector<std::string> lines = Split(r.out, '\n');
        ASSERT_FALSE(lines.empty()) << c.arguments;
        EXPECT_EQ(lines[0],
                  "point,percent,reference_kPa,channel,electrical,ideal_electrical,pressure_kPa,"
                  "reduced_error_pct,uncertainty_kPa,within_tolerance");
        EXPECT_EQ(lines.size() - 1, c.rows) << c.arguments << "\n" << r.out;
    }
}

TEST(OrvelctlProcess, VerifyProgressNamesEachPointsPressure) {
    const Result r =
        Orvelctl("--simulate brask --virtual-clock verify --points 50,100 --channels 1", true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("point 1/2: 300.000 kPa"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("point 2/2: 600.000 kPa"), std::string::npos) << r.out;
}

// The seconds count from the first reading, which is printed at once.
TEST(OrvelctlProcess, MeasureCountsFromTheFirstReading) {
    const Result r = Orvelctl("--simulate brask --virtual-clock measure --seconds 3");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> rows;
    for (const std::string& line : Split(r.out, '\n')) {
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    }
    ASSERT_GE(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows.front().rfind("0.000\t", 0), 0u) << r.out;
    const double last = std::stod(Split(rows.back(), '\t')[0]);
    EXPECT_GT(last, 2.0) << r.out;
    EXPECT_LE(last, 3.0) << r.out;
    for (const std::string& row : rows)
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 5) << row;
}

// A calibrator pulled out and put back: lines without values while it is
// gone, one message on standard error, readings again once it answers; with
// --stop-on-loss the command ends at the loss instead.
TEST(OrvelctlProcess, MeasureRidesThroughALostCalibrator) {
    const std::string bench =
        "--simulate brask --virtual-clock --sim-at 8:unplug --sim-at 14:plug measure --seconds 25";
    const Result r = OrvelctlApart(bench);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.errors;
    struct Row {
        double time;
        bool values;
    };
    std::vector<Row> rows;
    for (const std::string& line : Split(r.out, '\n')) {
        if (line.empty() || line[0] == '#') continue;
        ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
        rows.push_back(
            {std::stod(line), line.find_first_not_of("\t", line.find('\t')) != std::string::npos});
    }
    ASSERT_FALSE(rows.empty());
    // Readings, then only empty lines while it is gone, then readings again.
    size_t k = 0;
    while (k < rows.size() && rows[k].values) ++k;
    ASSERT_LT(k, rows.size()) << r.out;
    // The cable goes 8 s after the start, the time column counts from the
    // first reading, which the connection delays a little.
    EXPECT_GT(rows[k].time, 4.0) << r.out;
    EXPECT_LE(rows[k].time, 8.0) << r.out;
    size_t resumed = k;
    while (resumed < rows.size() && !rows[resumed].values) ++resumed;
    ASSERT_LT(resumed, rows.size()) << r.out;
    EXPECT_GE(rows[resumed].time - rows[k].time, 6.0) << r.out;
    EXPECT_LT(rows[resumed].time - rows[k].time, 12.0) << r.out;
    EXPECT_GE(resumed - k, 4u) << r.out;  // the gap keeps its lines coming
    for (size_t i = resumed; i < rows.size(); ++i) EXPECT_TRUE(rows[i].values) << rows[i].time;
    EXPECT_GT(rows.back().time, 24.0);
    const size_t said = r.errors.find("stopped answering");
    EXPECT_NE(said, std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("stopped answering", said + 1), std::string::npos) << r.errors;

    const Result stop = OrvelctlApart(bench + " --stop-on-loss");
    EXPECT_EQ(stop.exitCode, 4) << stop.out;
    const std::vector<std::string> lines = Split(stop.out, '\n');
    EXPECT_LE(std::stod(lines.back()), 8.0) << stop.out;
}

TEST(OrvelctlProcess, HelpGoesToStandardOutput) {
    for (const char* help : {"--help", "-h", "verify --help"}) {
        const Result r = Orvelctl(help);
        EXPECT_EQ(r.exitCode, 0) << help;
        EXPECT_EQ(r.out.rfind("usage: orvelctl", 0), 0u) << help;
        EXPECT_NE(r.out.find("default 0.5"), std::string::npos) << help;
    }
}

TEST(OrvelctlProcess, PointsBeyondTheRangeNeedTheirOwnSwitch) {
    EXPECT_EQ(Orvelctl("--simulate brask --virtual-clock verify --points 0,50,110").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate brask --virtual-clock verify --points -5,50").exitCode, 1);
    // 120 % of a 0..500 kPa device is the calibrator's 600 kPa: run, and
    // judged against the device's own range.
    const Result r = Orvelctl(
        "--simulate brask --virtual-clock verify --points 0,120 --channels 1 --range 0:500 "
        "--allow-overrange");
    EXPECT_EQ(r.exitCode, 5) << r.out;
    EXPECT_NE(r.out.find("\n2,120.00,600.0"), std::string::npos) << r.out;
}

TEST(OrvelctlProcess, ClearFailuresAndExitCodes) {
    EXPECT_EQ(Orvelctl("").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate acme settings").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate brask --virtual-clock setpoint").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate orvel --virtual-clock setpoint 100").exitCode, 1);
    // Nothing behind COM 251: no calibrator, after the time-out.
    EXPECT_EQ(Orvelctl("--port 251 --timeout 0.5 settings").exitCode, 3);
    EXPECT_EQ(Orvelctl("--archive /proc/none/archive.sqlite history --serial X").exitCode, 7);
}

// What went wrong with the archive is said, and so is a damaged queue file
// that was moved aside; the run waits in the queue.
TEST(OrvelctlProcess, ArchiveTroubleIsSaid) {
    const std::string data = std::string(ARCHIVE_DIR) + "/trouble_data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data + "/orvel");
    std::FILE* queue = std::fopen((data + "/orvel/archive-queue.json").c_str(), "w");
    ASSERT_NE(queue, nullptr);
    std::fputs("{\"format\":\"orvel-archive-queue\",\"version\":1,\"runs\":[{", queue);
    std::fclose(queue);
    // A folder where the archive's file should be.
    const Result r = OrvelctlApart(
        "--simulate brask --virtual-clock verify --points 0,100 --channels 1 --archive " + data,
        "XDG_DATA_HOME=" + data);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("archive-queue.json.damaged-"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("cannot take the run ("), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("cannot take the run ()"), std::string::npos) << r.errors;
    EXPECT_TRUE(std::filesystem::exists(data + "/orvel/archive-queue.json"));
}

// Input a run cannot use is refused before anything is measured or kept
// (1: a bad command line), and a run that measured nothing (the library
// refused its range) says so with its own exit code and leaves no run in the
// archive.
TEST(OrvelctlProcess, RunsThatCannotMeasureAreRefusedAndNotArchived) {
    const std::string archive = std::string(ARCHIVE_DIR) + "/refused_runs.sqlite";
    std::remove(archive.c_str());
    const std::string text = std::string(ARCHIVE_DIR) + "/not_a_project.aip";
    std::FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("a note, not a project\n", file);
    std::fclose(file);
    const std::string notAProject = "--protocol " + text + " --project " + text;
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"--range nan:100", 1, "--range needs"},
        {"--range 0:inf", 1, "--range needs"},
        {"--points 0,nan,100", 1, "--points needs"},
        {"--allowed-error nan", 1, "--allowed-error needs"},
        {"--ready-corridor NaN", 1, "--ready-corridor needs"},
        {"--output nan:20", 1, "--output needs"},
        {"--serials 1234567890123456789012345678901234567890", 1, "at most 39 characters"},
        {"--protocol /nonexistent/template.xls", 1, "no template file"},
        {notAProject.c_str(), 1, "is not a project file"},
        {"--range 0:700", 6, "measured nothing"},
        {"--range 0:1e308", 6, "measured nothing"},
    };
    for (const Case& c : cases) {
        const Result r = OrvelctlApart(
            std::string("--simulate brask --virtual-clock verify --points 0,100 --channels 1 "
                        "--serials REFUSED --archive ") +
            archive + " " + c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.arguments << "\n" << r.errors;
        EXPECT_EQ(r.out.find("\n1,"), std::string::npos) << c.arguments << "\n" << r.out;
    }
    const Result h = Orvelctl("history --serial REFUSED --archive " + archive);
    EXPECT_EQ(Split(h.out, '\n').size(), 1u) << h.out;
    EXPECT_NE(Orvelctl("--help").out.find("6 verify measured nothing"), std::string::npos);
}

TEST(OrvelctlProcess, SetpointIsClampedToTheRange) {
    const Result r = Orvelctl("--simulate brask --virtual-clock setpoint 700");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("set-point 600.000 kPa"), std::string::npos) << r.out;
}

TEST(OrvelctlProcess, HartSearchFindsTheTransmitterOnEveryChannel) {
    const Result r = Orvelctl("--simulate brask --virtual-clock hart-search");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> rows;
    for (const std::string& line : Split(r.out, '\n')) {
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    }
    // Range and unit as each transmitter of the bench has them.
    const struct {
        double upper;
        const char* unit;  // CP1251 unit text, printed as UTF-8
    } kDevices[] = {{600.0, "кПа"}, {6.0, "Бар"}, {250.0, "кПа"}, {0.4, "МПа"}};
    ASSERT_EQ(rows.size(), 4u) << r.out;
    for (size_t c = 0; c < rows.size(); ++c) {
        const std::vector<std::string> f = Split(rows[c], '\t');
        ASSERT_EQ(f.size(), 10u) << rows[c];
        EXPECT_EQ(f[0], std::to_string(c + 1));
        EXPECT_EQ(f[1], "0");                         // polling address
        EXPECT_EQ(f[4], std::to_string(100001 + c));  // device id
        EXPECT_NEAR(std::stod(f[6]), kDevices[c].upper, 1e-3) << rows[c];
        EXPECT_EQ(f[7], kDevices[c].unit) << rows[c];
        EXPECT_EQ(f[8], "4-20 mA");
        EXPECT_EQ(f[9], "complete");
    }
}

// A device that answers its polling address but not every read of its
// information (no reply, a garbled or a cut-off one) is marked, what was not
// read is empty, and the command fails; a command that would act on such a
// device does not.
TEST(OrvelctlProcess, HartDeviceWithoutItsInformationIsMarkedAndFails) {
    for (const char* fault : {"no_reply", "bad_crc", "partial"}) {
        const Result search =
            OrvelctlApart("--simulate brask --virtual-clock --sim-fault " + std::string(fault) +
                          ",proto=hart,cmd=15,times=always hart-search");
        EXPECT_EQ(search.exitCode, 4) << fault << "\n" << search.out << search.errors;
        std::vector<std::string> rows;
        for (const std::string& line : Split(search.out, '\n')) {
            if (!line.empty() && line[0] != '#') rows.push_back(line);
        }
        ASSERT_EQ(rows.size(), 4u) << search.out;
        for (const std::string& row : rows) {
            const std::vector<std::string> f = Split(row, '\t');
            ASSERT_EQ(f.size(), 10u) << row;
            EXPECT_EQ(f[5] + f[6] + f[7], "") << fault << ": " << row;  // range and unit unread
            EXPECT_EQ(f[9], "incomplete") << fault << ": " << row;
        }
        EXPECT_NE(search.errors.find("command(s) 15 of the information read"), std::string::npos)
            << search.errors;
    }

    const std::string silent =
        "--simulate brask --virtual-clock --sim-fault no_reply,proto=hart,cmd=15,times=always ";
    const Result show = Orvelctl(silent + "hart-show --channel 2");
    EXPECT_EQ(show.exitCode, 4) << show.out;
    EXPECT_NE(show.out.find("tag: PT-101\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("range: \n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("damping: \n"), std::string::npos) << show.out;

    const Result write = Orvelctl(silent + "hart-write --channel 2 --damping 2");
    EXPECT_EQ(write.exitCode, 4);
    EXPECT_EQ(write.out, "");  // nothing was written, so no block read back
}

// The search never asks for the primary variable or the loop current.
TEST(OrvelctlProcess, HartShowLeavesWhatItNeverReadEmpty) {
    const Result r = Orvelctl("--simulate brask --virtual-clock hart-show --channel 1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("range: 0.0000 .. 600.0000 кПа\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("primary variable: \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loop current: \n"), std::string::npos) << r.out;
}

// Progress and messages are English, on the failing paths too; only what a
// device says (its response texts, units, names) stays as it came.
TEST(OrvelctlProcess, ProgressTextsAreEnglish) {
    // The user's folders (the archive queue, reports) in the build tree; an
    // archive that cannot be reached lies under a plain file.
    const std::string home = std::string(ARCHIVE_DIR) + "/english_home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::fclose(std::fopen((home + "/plain_file").c_str(), "w"));
    const std::string environment = "HOME=" + home + " XDG_DATA_HOME=" + home + "/data";
    const std::string unreachable = " --archive " + home + "/plain_file/archive.sqlite";
    const std::string simulated = "--simulate brask --virtual-clock ";
    const struct {
        std::string arguments;
        int exitCode;
    } kCases[] = {
        {simulated + "hart-search", 0},
        {simulated + "hart-current-check --channels 1", 0},
        {simulated + "verify --points 0,100 --channels 1,2 --no-archive", 0},
        // The run is kept in the queue.
        {simulated + "verify --points 0,100 --channels 1,2" + unreachable, 0},
        // Refused before the run.
        {simulated + "verify --points 0,100 --no-archive --protocol " + home + "/missing.xls", 1},
        {"history --serial X" + unreachable, 7},
    };
    for (const auto& c : kCases) {
        const std::string& arguments = c.arguments;
        const Result r = OrvelctlApart(arguments, environment);
        EXPECT_EQ(r.exitCode, c.exitCode) << arguments << "\n" << r.errors;
        EXPECT_FALSE(r.errors.empty()) << arguments;
        const bool ascii = std::all_of(r.errors.begin(), r.errors.end(), [](char byte) {
            return static_cast<unsigned char>(byte) < 0x80;
        });
        EXPECT_TRUE(ascii) << arguments << "\n" << r.errors;
    }
}

TEST(OrvelctlProcess, HartWriteReadsTheWrittenValuesBack) {
    // The device is re-read after the write; the printed block is the device's.
    const Result r = Orvelctl(
        "--simulate brask --virtual-clock hart-write --channel 1 --damping 2 --range 0:400");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("channel: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("damping: 2.000 s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("range: 0.0000 .. 400.0000 кПа"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("transfer function: 0 (linear)"), std::string::npos) << r.out;
}

TEST(OrvelctlProcess, HartWriteTheDeviceRefusesIsAFailure) {
    // A span below the transmitter's minimum span (30 kPa): the device keeps
    // its range, and that must not pass for written.
    const Result r =
        Orvelctl("--simulate brask --virtual-clock hart-write --channel 1 --range 0:10");
    EXPECT_EQ(r.exitCode, 4) << r.out;
    EXPECT_NE(r.out.find("range: 0.0000 .. 600.0000"), std::string::npos) << r.out;
}

TEST(OrvelctlProcess, HartCurrentCheckPrintsThreePointsPerChannel) {
    const Result r = Orvelctl("--simulate brask --virtual-clock hart-current-check --channels 1,2");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(lines.size(), 1u + 2u * 3u) << r.out;
    EXPECT_EQ(lines[0], "channel,set_mA,measured_mA,deviation_pct");
    const char* channels[6] = {"1", "1", "1", "2", "2", "2"};
    const double set[3] = {4, 12, 20};
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i], ',');
        ASSERT_EQ(f.size(), 4u) << lines[i];
        EXPECT_EQ(f[0], channels[i - 1]);
        EXPECT_EQ(std::stod(f[1]), set[(i - 1) % 3]) << lines[i];
        EXPECT_NEAR(std::stod(f[2]), set[(i - 1) % 3], 0.01) << lines[i];
        // Deviation in % of the 16 mA span, consistent with the current.
        EXPECT_NEAR(std::stod(f[3]), (std::stod(f[2]) - set[(i - 1) % 3]) / 16.0 * 100.0, 0.002)
            << lines[i];
        EXPECT_LT(std::fabs(std::stod(f[3])), 0.1) << lines[i];
    }
}

TEST(OrvelctlProcess, HartCommandLineMistakes) {
    const char* const kBad[] = {
        "hart-show",  // no --channel
        "hart-zero --channel 5",
        "hart-write --channel 1 --transfer 2",
        "hart-write --channel 1 --address 64",
        "hart-sensor-trim --pmin 0 --pmax 100",  // no --channels
        "hart-sensor-trim --channels 1 --pmin 100 --pmax 0",
    };
    for (const char* arguments : kBad) {
        EXPECT_EQ(Orvelctl(std::string("--simulate brask --virtual-clock ") + arguments).exitCode,
                  1)
            << arguments;
    }
}

}  // namespace
