// Due dates: a transmitter's interval from its run's protocol field, else
// the lab's default, counted from its last passing verification.
#include "archive/due_list.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "archive/archive_store.h"

using namespace archive;

namespace {

TEST(DueList, IntervalFromTheProtocolField) {
    const struct {
        const char* text;
        std::optional<int> months;
    } cases[] = {
        {"12", 12},    {"24 мес.", 24},    {"1 год", 12},       {"2 года", 24},
        {"5 лет", 60}, {"", std::nullopt}, {" ", std::nullopt}, {"нет", std::nullopt},
    };
    // A bare number counts as months and a word for years multiplies it by 12, so "5 лет" gives
    // 60. Text without a number gives no interval.
    for (const auto& c : cases)
        EXPECT_EQ(IntervalMonths(QString::fromUtf8(c.text)), c.months) << c.text;
    // Channels count from 0 and the field names from 1: channel 2 reads &D3_FINTERVAL and gets 6.
    // Below, a blank field falls back to the default of 18.
    EXPECT_EQ(DeviceIntervalMonths({{"&D1_FINTERVAL", "1 год"}, {"&D3_FINTERVAL", "6"}}, 2, 12), 6);
    EXPECT_EQ(DeviceIntervalMonths({{"&D1_FINTERVAL", " "}}, 0, 18), 18);
}

TEST(DueList, CalibratorPastItsOwnDueDateIsWarned) {
    const QDate today(2026, 12, 18);
    EXPECT_TRUE(CalibratorDueWarning({}, today).isEmpty());
    // The due day itself still counts as valid; the warning begins the day after. An unknown date
    // gives none.
    EXPECT_TRUE(CalibratorDueWarning(today, today).isEmpty());
    EXPECT_TRUE(CalibratorDueWarning(today.addDays(-1), today).contains("17.12.2026"));
}

RunRecord Verified(const QString& serial, int daysAgo, bool passed, const QString& interval = {}) {
    RunRecord run;
    run.uid = NewRecordUid();
    run.endedAt = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0)).toUTC();
    // The device sits on channel 1, so its field is &D2_.
    if (!interval.isEmpty()) run.job.documentFields = {{"&D2_FINTERVAL", interval}};
    RunDevice d;
    d.channel = 1;
    d.serial = serial;
    d.name = "Метран-150";
    d.passed = passed;
    run.devices.push_back(d);
    return run;
}

TEST(DueList, DueSoonAndOverdueFromTheLastPassingVerification) {
    QTemporaryDir dir;
    ArchiveStore store;
    ASSERT_TRUE(store.Open(ArchiveLocation::SQLiteFile(dir.filePath("a.sqlite"))));
    std::vector<RunRecord> runs = {
        Verified("soon", 340, true, "1 год"),  // due in about 25 days
        Verified("over", 800, true),           // the default 12 months: overdue
        Verified("fresh", 1, true),            // due in a year
        Verified("failed", 420, true),         // its last pass is what counts
        Verified("failed", 10, false),        Verified("long", 400, true, "24 мес."),
    };
    ASSERT_TRUE(store.WriteRuns(runs));
    const QDate today = QDate::currentDate();
    // Lists devices overdue or due within 30 days, most overdue first, with 12 months as the
    // default interval. "long" is absent: 24 months less 400 days leaves about 330.
    const std::vector<DueEntry> due = store.DueList(today, 30, 12);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].serial, "over");
    // 800 days less a year is about 435 days overdue.
    EXPECT_LT(due[0].daysLeft, -400);
    EXPECT_EQ(due[1].serial, "failed");
    // The failed run 10 days ago does not restart the interval: 420 days since the last pass
    // leaves about -55.
    EXPECT_LT(due[1].daysLeft, 0);
    EXPECT_EQ(due[2].serial, "soon");
    EXPECT_EQ(due[2].intervalMonths, 12);
    EXPECT_EQ(due[2].due, runs[0].endedAt.toLocalTime().date().addMonths(12));
    EXPECT_EQ(due[2].daysLeft, today.daysTo(due[2].due));
    EXPECT_GT(due[2].daysLeft, 0);
}

}  // namespace
