#include "protocol_report.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "commands.h"
#include "host/shipped_folders.h"
#include "module_texts.h"
#include "project_file.h"
#include "report_builder.h"
#include "report_errors.h"
#include "report_job.h"
#include "run_protocol.h"
#include "spreadsheet_helper.h"
#include "support/ini_file.h"
#include "support/user_folders.h"

namespace orvelctl {

std::vector<std::pair<QString, QString>> ProjectDocumentPairs(const QString& projectFile) {
    std::vector<std::pair<QString, QString>> pairs;
    if (projectFile.isEmpty()) return pairs;
    const ws::IniFile ini(projectFile);
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            if (!key.startsWith("amp_")) continue;
            pairs.emplace_back("&" + key.mid(4),
                               ini.ReadString(section, key, QString()).remove('\r'));
        }
    }
    return pairs;
}

namespace {

QString HelperFolder() {
    return QString::fromStdString(host::FindShippedFolders(host::ProgramFolder()).libraries);
}

}  // namespace

int CheckProtocolFiles(const std::string& templatePath, const std::string& projectFile) {
    if (!templatePath.empty() && !QFileInfo(QString::fromStdString(templatePath)).isFile()) {
        std::fprintf(stderr, "orvelctl: --protocol: no template file %s\n", templatePath.c_str());
        return kExitUsage;
    }
    const QString project = QString::fromStdString(projectFile);
    if (project.isEmpty()) return kExitOk;
    if (!QFileInfo(project).isFile()) {
        std::fprintf(stderr, "orvelctl: --project: no project file %s\n", projectFile.c_str());
        return kExitUsage;
    }
    if (!arm::IsReadableProject(project)) {
        std::fprintf(stderr,
                     "orvelctl: --project: %s is not a project file (no section of a "
                     "project in it)\n",
                     projectFile.c_str());
        return kExitUsage;
    }
    return kExitOk;
}

int WriteProtocol(const archive::RunRecord& run, const std::string& templatePath,
                  std::string* writtenPath) {
    report::ReportInput input = report::InputFromRun(run);
    input.templatePath = QFileInfo(QString::fromStdString(templatePath)).absoluteFilePath();
    input.reportsFolder = ws::ReportsFolder();
    report::ReportBuilder builder(std::move(input));
    if (builder.BuildReport() != 0) {
        std::fprintf(stderr, "orvelctl: no protocol: no channel in the run\n");
        return kExitFailed;
    }
    if (const qsizetype refused = builder.set().messages().size(); refused > 0) {
        std::fprintf(stderr,
                     "orvelctl: %d protocol field(s) left out: each name contains a shorter one "
                     "given before it\n",
                     static_cast<int>(refused));
    }
    const QString helper = report::FindCalcHelper(HelperFolder());
    QTemporaryDir scratch;
    const QString jobPath = scratch.filePath("job.json");
    if (helper.isEmpty() || !ws::EnsureFolder(ws::ReportsFolder()) ||
        !report::SaveJobFile({builder.set(), false}, jobPath)) {
        std::fprintf(
            stderr,
            "orvelctl: the protocol cannot be written (arm_calc missing or no reports folder)\n");
        return kExitFailed;
    }
    QProcess process;
    process.start(helper, {jobPath});
    process.waitForFinished(300000);
    const report::HelperResult result = report::ParseHelperAnswer(process.readAllStandardOutput());
    if (result.code != 0) {
        // The office's own words go along as they came.
        const QString detail = result.detail.trimmed();
        std::fprintf(stderr, "orvelctl: the protocol cannot be written: %s%s%s\n",
                     EnglishReportError(result.code).c_str(), detail.isEmpty() ? "" : ": ",
                     qPrintable(detail));
        return kExitFailed;
    }
    // Standard output carries the result table; the path goes with the notes.
    std::fprintf(stderr, "protocol: %s\n", qPrintable(result.reportPath));
    if (writtenPath != nullptr) *writtenPath = result.reportPath.toStdString();
    return kExitOk;
}

}  // namespace orvelctl
