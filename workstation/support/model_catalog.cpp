#include "model_catalog.h"

#include <QDir>
#include <array>
#include <cstring>

#include "xml_tree.h"

namespace ws {

namespace {

QString CatalogPath(const QString& folder, const QString& fileName) {
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

// Six subrange values G_1..G_6 or A_1..A_6 of a sensor element.
bool ReadSubranges(const XmlNode* sensor, const QString& prefix, float (&out)[6]) {
    for (int i = 0; i < 6; ++i) {
        const std::optional<float> v =
            NodeFloat(ChildByName(sensor, prefix + QString::number(i + 1)));
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}

bool FillModel(const XmlNode* model, ModelInfo& info) {
    const std::optional<int32_t> vp = NodeInt(ChildByName(model, QStringLiteral("VpCont")));
    if (!vp) return false;
    info.vpCont = *vp;
    if (const XmlNode* s1 = ChildByName(model, QStringLiteral("sens_1"))) {
        if (!ReadSubranges(s1, QStringLiteral("G_"), info.gauge1) ||
            !ReadSubranges(s1, QStringLiteral("A_"), info.abs1)) {
            return false;
        }
    }
    if (const XmlNode* s2 = ChildByName(model, QStringLiteral("sens_2"))) {
        if (!ReadSubranges(s2, QStringLiteral("G_"), info.gauge2) ||
            !ReadSubranges(s2, QStringLiteral("A_"), info.abs2)) {
            return false;
        }
    }
    info.sensorCount = (info.gauge2[0] != 0.0f || info.abs2[0] != 0.0f) ? 2 : 1;
    return true;
}

}  // namespace

QString ModelCatalogFileName(CatalogFamily family) {
    return family == CatalogFamily::Orvel ? QStringLiteral("Models_Orvel.xml")
                                          : QStringLiteral("Models_Brask.xml");
}

QString BraskModelKey(int32_t modelCode) {
    const int32_t n = modelCode / 10;
    return n < 100 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

int LoadModelCatalog(const QString& key, CatalogFamily family, ModelInfo& info, ErrorTable& errors,
                     const QString& folder) {
    std::memset(&info, 0, sizeof info);
    std::memset(&errors, 0, sizeof errors);
    const std::unique_ptr<XmlNode> root =
        LoadXmlFile(CatalogPath(folder, ModelCatalogFileName(family)));
    if (!root) return kModelCatalogError;
    // Every matching entry is read, so a later duplicate overrides an
    // earlier one, as catalog maintainers expect when they append a fix.
    for (const auto& child : root->children) {
        if (child->name != QLatin1String("Model")) continue;
        const XmlNode* name = ChildByName(child.get(), QStringLiteral("Model_name"));
        if (name == nullptr || name->text != key) continue;
        ModelInfo candidate{};
        if (!FillModel(child.get(), candidate)) {
            std::memset(&info, 0, sizeof info);
            return kModelCatalogError;
        }
        info = candidate;
    }
    return LoadErrorTable(errors, folder);
}

int LoadErrorTable(ErrorTable& errors, const QString& folder) {
    std::memset(&errors, 0, sizeof errors);
    const std::unique_ptr<XmlNode> root =
        LoadXmlFile(CatalogPath(folder, QString::fromLatin1(kErrorCatalogFileName)));
    if (!root) return kErrorCatalogError;
    static const std::array<QString, kAccuracyClasses> rows = {
        QStringLiteral("A0"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int r = 0; r < kAccuracyClasses; ++r) {
        const XmlNode* row = ChildByName(root.get(), rows[static_cast<size_t>(r)]);
        if (row == nullptr) continue;
        for (int c = 0; c < kSubranges; ++c) {
            const std::optional<float> v =
                NodeFloat(ChildByName(row, QStringLiteral("diap_") + QString::number(c + 1)));
            if (!v) {
                std::memset(&errors, 0, sizeof errors);
                return kErrorCatalogError;
            }
            errors.error[r][c] = *v;
        }
    }
    return 0;
}

}  // namespace ws
