// A small read-only element tree over QXmlStreamReader, enough for the
// catalogs: element names, their text and their child elements in document
// order.
#ifndef WS_SUPPORT_XML_TREE_H
#define WS_SUPPORT_XML_TREE_H

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ws {

struct XmlNode {
    QString name;
    QString text;  // the element's own character data, trimmed
    std::vector<std::unique_ptr<XmlNode>> children;
};

// The document element, or none when the text is not well-formed XML, has
// no element, or nests deeper than a catalog ever does.
std::unique_ptr<XmlNode> ParseXml(const QByteArray& document, QString* error = nullptr);
// ParseXml of a file's content; none when the file cannot be read.
std::unique_ptr<XmlNode> LoadXmlFile(const QString& fileName, QString* error = nullptr);

// The first child element of that name (exact, case-sensitive), or none.
const XmlNode* ChildByName(const XmlNode* node, const QString& name);
// 0 for no element; the element's text as a decimal integer; no value when
// the text is not one (the empty text included).
std::optional<int32_t> NodeInt(const XmlNode* node);
// 0 for no element; the element's text as a decimal number with "." as
// separator; no value when the text is not one (the empty text included).
std::optional<float> NodeFloat(const XmlNode* node);

}  // namespace ws

#endif
