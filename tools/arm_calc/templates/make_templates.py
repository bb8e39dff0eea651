#!/usr/bin/env python3
"""Writes the project's protocol templates as flat OpenDocument spreadsheets.

protocol_template.fods  the default protocol: for each channel 1..4 the
                        protocol, certificate, notice-of-unfitness and
                        calibration-certificate sheets
test_template.fods      a small workbook for the helper's tests

The build turns them into .xls with arm_calc --convert. Edit this script and
run it again rather than editing the .fods files by hand.
"""
from xml.sax.saxutils import escape, quoteattr
import os

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="3.2cm"/></style:style>
  <style:style style:name="title" style:family="table-cell"><style:text-properties fo:font-weight="bold" fo:font-size="13pt"/></style:style>
  <style:style style:name="head" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000" fo:wrap-option="wrap"/><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="grid" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000"/></style:style>
  <style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="1.2cm" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="line" style:family="table-row"><style:table-row-properties style:row-height="0.6cm" style:use-optimal-row-height="false"/></style:style>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
"""
TAIL = """  </office:spreadsheet>
 </office:body>
</office:document>
"""


def cell(text, style=None):
    attr = f' table:style-name="{style}"' if style else ""
    if text.startswith("="):  # a formula, in OpenFormula syntax
        return f'<table:table-cell{attr} table:formula={quoteattr("of:" + text)} office:value-type="string"/>'
    if text == "":
        return f"<table:table-cell{attr}/>"
    return f'<table:table-cell{attr} office:value-type="string"><text:p>{escape(text)}</text:p></table:table-cell>'


def sheet(name, rows, columns=9):
    out = [f"   <table:table table:name={quoteattr(name)}>",
           f'    <table:table-column table:style-name="wide" table:number-columns-repeated="{columns}"/>']
    for row in rows:
        row_style = None
        if isinstance(row, tuple) and len(row) == 3:
            style, texts, row_style = row
        elif isinstance(row, tuple):
            style, texts = row
        else:
            style, texts = None, [row]
        cells = "".join(cell(t, style) for t in texts)
        attr = f' table:style-name="{row_style}"' if row_style else ""
        out.append(f"    <table:table-row{attr}>{cells}</table:table-row>")
    out.append("   </table:table>")
    return "\n".join(out) + "\n"


def protocol_sheet(n):
    d = f"&D{n}_"
    return sheet(f"&DEV_SH_{n}", [
        ("title", [f"ПРОТОКОЛ ПОВЕРКИ № {d}SH_NUM"]),
        "Организация: &CD_ORG, &CD_ADDRESS",
        f"Средство измерений: {d}NAME, тип {d}TYPE",
        f"Заводской номер: {d}SERIAL; инвентарный номер: {d}INV",
        f"Владелец: {d}OWNER",
        f"Вид поверки: &VR_D{n}_TYPE_OF; методика: &VR_D{n}_DOC",
        f"Выходной сигнал: {d}SIGNAL",
        "Условия поверки: температура &CD_TEMP °C, влажность &CD_HUM %, атмосферное давление &CD_PRES мм рт. ст.",
        "Эталоны: &CD_ET_AUX_LST",
        f"Внешний осмотр: {d}CHECK_THT; опробование: {d}CHECK_USG",
        f"Электрическая прочность: {d}CHECK_EL; сопротивление изоляции: {d}CHECK_R",
        "",
        ("head", ["", "Эталон, &ET_UNIT", f"Диапазон, {d}UNITS", f"Расчётный сигнал, {d}SIGNAL_UNITS",
                  f"Сигнал, {d}SIGNAL_UNITS", f"Давление, {d}UNITS", "Погрешность, %", "Допуск, %",
                  f"Неопределённость, {d}UNITS"]),
        ("grid", ["&LST_F", "&ET_REFF_I", f"{d}INT_I", f"{d}ECSGN_I", f"{d}SGN_I", f"{d}VAL_I",
                  f"{d}ACC_I", f"{d}ALL_ACC_I", f"{d}UNC_I"]),
        "",
        f"Примечания: {d}NOTES",
        f"Результаты поверки: &VR_D{n}_RESULT_SHORT",
        f"Средство измерений &VR_D{n}_SUITABLE",
        f"&VR_D{n}_RES_DOC",
        f"Межповерочный интервал: {d}FINTERVAL; идентификатор: {d}VER_ID",
        "Поверитель: &CD_VERIF_POS &CD_VERIF",
        "Дата поверки: &CD_DATE",
    ])


def document_sheet(name, title, n, verdict):
    d = f"&D{n}_"
    return sheet(name, [
        ("title", [title]),
        "&CD_ORG, &CD_ADDRESS",
        f"Средство измерений: {d}NAME, тип {d}TYPE",
        f"Заводской номер: {d}SERIAL",
        f"Принадлежит: {d}OWNER",
        f"Поверено по методике &VR_D{n}_DOC",
        verdict,
        "&CD_CHEF_POS &CD_CHEF",
        "Поверитель: &CD_VERIF_POS &CD_VERIF",
        "Дата: &CD_DATE",
    ], columns=4)


def protocol_template():
    body = ""
    for n in range(1, 5):
        body += protocol_sheet(n)
        body += document_sheet(f"&DEV_VCR_{n}", "СВИДЕТЕЛЬСТВО О ПОВЕРКЕ № &CD_CRT_NUM", n,
                               f"признано &VR_D{n}_SUITABLE")
        body += document_sheet(f"&DEV_VER_{n}", f"ИЗВЕЩЕНИЕ О НЕПРИГОДНОСТИ № &D{n}_SH_NUM", n,
                               f"признано &VR_D{n}_SUITABLE")
        body += document_sheet(f"&DEV_CCR_{n}", f"СЕРТИФИКАТ О КАЛИБРОВКЕ № &D{n}_SH_NUM", n,
                               "Коэффициент охвата: &CD_VRCOEFF")
    return HEAD + body + TAIL


def test_template():
    body = sheet("&DEV_SH_1", [
        "&D1_SERIAL|&D1_SIGNAL_UNITS|&D1_SIGNAL",
        ("head", ["&CD_VERIF_POS &CD_VERIF"], "tall"),
        ("grid", ["&LST_F", "&ET_REFF_I", "&D1_SGN_I", "&D1_ACC_I"], "line"),
        "end &VR_D1_RESULT_SHORT",
    ], columns=4)
    body += sheet("&DEV_VCR_1", ["certificate &D1_SERIAL"], columns=2)
    body += sheet("&DEV_VER_1", ["notice &D1_SERIAL"], columns=2)
    body += sheet("plain", ["&ET_REFF_I", "&D1_SERIAL", '="S/N "&"&D1_SERIAL"'], columns=2)
    return HEAD + body + TAIL


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in (("protocol_template.fods", protocol_template()), ("test_template.fods", test_template())):
        with open(os.path.join(here, name), "w", encoding="utf-8") as f:
            f.write(text)
