#include "report_job.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {

QByteArray WriteJob(const ReportJob& job) {
    const ReplacePairSet& set = job.set;
    QJsonObject root;
    root["template"] = set.templatePath();
    root["report"] = set.reportPath();
    root["pdf"] = job.writePdf;
    root["hiddenSheets"] = QJsonArray::fromStringList(set.hiddenSheets());
    QJsonArray pairs;
    for (const auto& [key, value] : set.pairs()) pairs.append(QJsonArray{key, value});
    root["pairs"] = pairs;
    root["valueCount"] = set.valueCount();
    QJsonArray columns;
    for (const auto& column : set.columns()) {
        columns.append(QJsonObject{{"key", column.key},
                                   {"values", QJsonArray::fromStringList(column.values)}});
    }
    root["columns"] = columns;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

static bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool ReadJob(const QByteArray& text, ReportJob& job, QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return Fail(error, QStringLiteral("job is not a JSON object: ") + parseError.errorString());
    }
    const QJsonObject root = document.object();
    ReportJob read;
    read.set.SetPathsAsGiven(root["template"].toString(), root["report"].toString());
    read.writePdf = root["pdf"].toBool(false);
    for (const auto& name : root["hiddenSheets"].toArray()) {
        if (read.set.AddHiddenSheetName(name.toString()) != 0) {
            return Fail(error, QStringLiteral("too many hidden sheets"));
        }
    }
    for (const auto& entry : root["pairs"].toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() != 2) return Fail(error, QStringLiteral("a pair is not [key, value]"));
        if (read.set.Add_ReplacePair(pair[0].toString(), pair[1].toString()) != 0) {
            return Fail(error, QStringLiteral("pair refused: ") + pair[0].toString());
        }
    }
    if (read.set.SetValueCount(root["valueCount"].toInt(0)) != 0) {
        return Fail(error, QStringLiteral("value count out of range"));
    }
    for (const auto& entry : root["columns"].toArray()) {
        const QJsonObject column = entry.toObject();
        const QString key = column["key"].toString();
        if (read.set.AddColumn(key) != 0) return Fail(error, QStringLiteral("too many columns"));
        for (const auto& value : column["values"].toArray()) {
            if (read.set.AddColumnText(key, value.toString()) != 0) {
                return Fail(error, QStringLiteral("more values than the value count in ") + key);
            }
        }
    }
    job = std::move(read);
    return true;
}

bool SaveJobFile(const ReportJob& job, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(WriteJob(job));
    return file.commit();
}

bool LoadJobFile(const QString& path, ReportJob& job, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(error, QStringLiteral("cannot read ") + path);
    return ReadJob(file.readAll(), job, error);
}

}  // namespace report
