/*
 * Builds the section and key names of a project file and recognises its sections again in any
 * letter case. Building and testing share the same device and point prefixes, so the two cannot
 * drift apart.
 */
#include "project_sections.h"

namespace arm::project {

namespace {
const QString kDevicePrefix = QStringLiteral("Device_ch_");
const QString kPointPrefix = QStringLiteral("Points_set_");
}  // namespace

QString ControlsSection() {
    return QStringLiteral("_FormMain_") + QLatin1String(kSetupViewName) + QLatin1Char('_');
}

QString DeviceSection(int channel) {
    return kDevicePrefix + QString::number(channel);
}

// Set 0 and point 1 give "Points_set_0_point_1".
QString PointSection(int set, int point) {
    return kPointPrefix + QStringLiteral("%1_point_%2").arg(set).arg(point);
}

QString TemplateSection() {
    return QStringLiteral("XmlTemplate");
}

QString TemplateFolderKey() {
    return QStringLiteral("XmlTemplatePath");
}

QString TemplateNameKey() {
    return QStringLiteral("XmlTemplateName");
}

bool IsProjectSection(const QString& section) {
    // Three tests match the beginning of a name; the template section must match as a whole.
    return section.startsWith(ControlsSection(), Qt::CaseInsensitive) ||
           section.startsWith(kDevicePrefix, Qt::CaseInsensitive) ||
           section.startsWith(kPointPrefix, Qt::CaseInsensitive) ||
           section.compare(TemplateSection(), Qt::CaseInsensitive) == 0;
}

}  // namespace arm::project
