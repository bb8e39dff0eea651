#include "xml_tree.h"

#include <QFile>
#include <QXmlStreamReader>
#include <cmath>

#include "number_format.h"

namespace ws {

namespace {

// Catalogs are three levels deep; a limit keeps hostile nesting from
// exhausting the stack when the tree is freed.
constexpr int kMaxDepth = 64;
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

}  // namespace

std::unique_ptr<XmlNode> ParseXml(const QByteArray& document, QString* error) {
    QXmlStreamReader reader(document);
    std::unique_ptr<XmlNode> root;
    std::vector<XmlNode*> open;
    auto fail = [&](const QString& why) {
        if (error != nullptr) *error = why;
        return std::unique_ptr<XmlNode>();
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (open.size() >= static_cast<size_t>(kMaxDepth))
                return fail(QStringLiteral("nesting too deep"));
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            XmlNode* raw = node.get();
            if (open.empty()) {
                if (root) return fail(QStringLiteral("second document element"));
                root = std::move(node);
            } else {
                open.back()->children.push_back(std::move(node));
            }
            open.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.empty()) {
                open.back()->text = open.back()->text.trimmed();
                open.pop_back();
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (!open.empty()) open.back()->text += reader.text();
        }
    }
    if (reader.hasError()) return fail(reader.errorString());
    if (!root) return fail(QStringLiteral("no document element"));
    return root;
}

std::unique_ptr<XmlNode> LoadXmlFile(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) *error = file.errorString();
        return nullptr;
    }
    if (file.size() > kMaxFileBytes) {
        if (error != nullptr) *error = QStringLiteral("file too large");
        return nullptr;
    }
    return ParseXml(file.readAll(), error);
}

const XmlNode* ChildByName(const XmlNode* node, const QString& name) {
    if (node == nullptr) return nullptr;
    for (const auto& child : node->children) {
        if (child->name == name) return child.get();
    }
    return nullptr;
}

std::optional<int32_t> NodeInt(const XmlNode* node) {
    if (node == nullptr) return 0;
    bool ok = false;
    const int value = node->text.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<float> NodeFloat(const XmlNode* node) {
    if (node == nullptr) return 0.0f;
    const std::optional<double> value = ParseDecimal(node->text);
    if (!value) return std::nullopt;
    const auto f = static_cast<float>(*value);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

}  // namespace ws
