/*
 * Supplies the operator's wording for the verdicts of the HART rules, the questions asked before
 * an operation and the operation names. A verdict that allows the action maps to an empty string,
 * so a caller can test the text instead of the code. The functions only build strings and depend
 * on no earlier call.
 */
#include "hart_texts.h"

namespace arm::hart {

// The order is part of the protocol: a position here is the index TransferIndexOfCode returns, and
// MakeWriteRequest sends that index as the device's code. Putting an entry in front would change
// what is written.
QStringList TransferNames() {
    return {QStringLiteral("Линейная"), QStringLiteral("Корнеизвл.")};
}

QString WriteProblemText(WriteProblem problem) {
    switch (problem) {
        case WriteProblem::None:
            return {};
        case WriteProblem::LowerMissing:
            return QStringLiteral("Введите число в поле \"Диапазон P мин.\"!");
        case WriteProblem::UpperMissing:
            return QStringLiteral("Введите число в поле \"Диапазон P макс.\"!");
        case WriteProblem::RangeEmpty:
            return QStringLiteral("Границы диапазона не должны совпадать!");
        case WriteProblem::DampingMissing:
            return QStringLiteral("Введите число в поле \"Время демпф.\"!");
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can warn when a new problem has no text.
    return {};
}

QString CurrentStartText(const CurrentStartVerdict& verdict) {
    if (verdict.code == -1) return NoDevicesText();
    // The channel is already counted from 1 in the verdict, so it is printed without adding 1.
    if (verdict.code == -2)
        return QStringLiteral("Операция невозможна. Прибор в канале ") +
               QString::number(verdict.channel) + QStringLiteral(" имеет адрес отличный от нуля!");
    return {};
}

QString TrimProblemText(TrimProblem problem) {
    switch (problem) {
        case TrimProblem::None:
            return {};
        case TrimProblem::PminTooLow:
            return QStringLiteral("P min  меньше допустомого!");
        case TrimProblem::PminTooHigh:
            return QStringLiteral("P min  больше допустомого!");
        case TrimProblem::PmaxTooLow:
            return QStringLiteral("P max  меньше допустомого!");
        case TrimProblem::PmaxTooHigh:
            return QStringLiteral("P max  больше допустомого!");
        case TrimProblem::RangeNotIncreasing:
            return QStringLiteral("P min должно быть меньше P max!");
        case TrimProblem::CorridorNotPositive:
            return QStringLiteral("Коридор должен быть больше нуля!");
    }
    return {};
}

QString NoDevicesText() {
    return QStringLiteral("Нет подключенных устройств!");
}

QString ZeroTrimDoneText(const QString& value, const QString& unit) {
    return QStringLiteral(
               "Подстройка нуля выполнена успешно. \r\n \r\nЗначение первой переменной:  ") +
           value + QLatin1Char(' ') + unit;
}

// The channel is inserted as given. An index counted from 0 would name the neighbouring channel to
// the operator, compared with the 1..4 numbering of CurrentStartText.
QString AskZeroTrimText(int channel) {
    return QStringLiteral(
               "Выполнить подстройку нуля прибора в канале %1?\r\n"
               "Датчик должен быть сообщён с атмосферой.")
        .arg(channel);
}

QString AskResetText(int channel) {
    return QStringLiteral("Перезагрузить прибор в канале %1?").arg(channel);
}

QString AskRecoveryText(int channel) {
    return QStringLiteral(
               "Восстановить заводские параметры прибора в канале %1?\r\n"
               "Настройки прибора будут заменены заводскими.")
        .arg(channel);
}

// A name handed to OperationWatch::Start reaches the session callback unchanged, so rewording one
// changes what the listener receives.
QString OperationWrite() {
    return QStringLiteral("Запись параметров");
}
QString OperationZeroTrim() {
    return QStringLiteral("Подстройка нуля");
}
QString OperationCurrentTrim() {
    return QStringLiteral("Подстройка тока");
}
QString OperationSensorTrim() {
    return QStringLiteral("Подстройка сенсора");
}
QString OperationReset() {
    return QStringLiteral("Перезагрузка");
}
QString OperationRecovery() {
    return QStringLiteral("Восстановление заводских параметров");
}

}  // namespace arm::hart
