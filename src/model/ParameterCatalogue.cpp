// The relay's 105 parameters, their ten groups and the live values shown
// beside the groups. Everything here is constant data fixed at compile time;
// the lookups only index into it.
#include "model/ParameterCatalogue.h"

#include <cassert>

namespace {
// Signed rows keep their limits as two's-complement bytes.
constexpr std::uint8_t s8(int value) { return static_cast<std::uint8_t>(value); }

// number, flags, minimum, maximum, default, name
constexpr std::array<ParameterDescriptor, kParameterCount> kCatalogue{{
    // Rows 0..13: numbers 0x00..0x0D.
    {0x00, 0x4A, 0, 15, 15, "Маскирование сигналов ПРЛ"},
    {0x01, 0x60, 0, 100, 10, "Время антидребезга сигнала ПРЛ0 и ПРЛ1"},
    {0x02, 0x60, 0, 100, 10, "Время антидребезга сигнала ПРЛ2 и ПРЛ3"},
    {0x03, 0x4A, 0, 15, 0, "Инвертирование сигналов ПРЛ"},
    {0x04, 0x4A, 0, 255, 70, "Источник исходного сигнала для ДВых 0"},
    {0x05, 0x4A, 0, 255, 70, "Источник исходного сигнала для ДВых 1"},
    {0x06, 0x4A, 0, 3, 3, "Маскирование сигналов"},
    {0x07, 0x4A, 0, 3, 0, "Инвертирование сигналов"},
    {0x08, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x09, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x0A, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x0B, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x0C, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x0D, 0x02, 0, 0, 0, "Зарезервировано"},
    // Rows 14..45: numbers 0x10..0x2F.
    {0x10, 0xA8, 0, 250, 100, "Коррекционное усиление АВх 0"},
    {0x11, 0xA8, 0, 250, 100, "Коррекционное усиление АВх 1"},
    {0x12, 0xA8, 0, 250, 100, "Коррекционное усиление АВх 2"},
    {0x13, 0x89, s8(-100), 100, 0, "Коррекционное смещение АВх 0"},
    {0x14, 0x89, s8(-100), 100, 0, "Коррекционное смещение АВх 1"},
    {0x15, 0x89, s8(-100), 100, 0, "Коррекционное смещение АВх 2"},
    {0x16, 0xA8, 0, 250, 10, "Постоянная времени фильтра АВх"},
    {0x17, 0x48, 0, 50, 0, "Ширина зоны нечувствительности АВх"},
    {0x18, 0x68, 0, 250, 100, "Характеристическое усиление АВх 0"},
    {0x19, 0x68, 0, 250, 100, "Характеристическое усиление АВх 1"},
    {0x1A, 0x68, 0, 250, 100, "Характеристическое усиление АВх 2"},
    {0x1B, 0x49, s8(-100), 100, 0, "Характеристическое смещение АВх 0"},
    {0x1C, 0x49, s8(-100), 100, 0, "Характеристическое смещение АВх 1"},
    {0x1D, 0x49, s8(-100), 100, 0, "Характеристическое смещение АВх 2"},
    {0x1E, 0xA8, 0, 250, 50, "Постоянная времени фильтра АВх для индикации"},
    {0x1F, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x20, 0x4A, 0, 31, 0, "Источник исходного сигнала для аналогового выхода"},
    {0x21, 0x68, 0, 250, 88, "Характеристическое усиление АВых"},
    {0x22, 0x49, s8(-100), 100, 0, "Характеристическое смещение АВых"},
    {0x23, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x24, 0x4B, s8(-100), 100, 0, "Задание уставки 0"},
    {0x25, 0x4B, s8(-100), 100, 0, "Задание уставки 1"},
    {0x26, 0x4B, s8(-100), 100, 0, "Задание уставки 2"},
    {0x27, 0x4B, s8(-100), 100, 0, "Задание уставки 3"},
    {0x28, 0x0A, 0, 1, 0, "Тип сигналов управления значением ФПД"},
    {0x29, 0x0A, 0, 255, 0, "Источник сигнала ФПД+"},
    {0x2A, 0x0A, 0, 255, 0, "Источник сигнала ФПД-"},
    {0x2B, 0x28, 1, 100, 10, "Период автоповтора изменения значения ФПД"},
    {0x2C, 0x0A, 0, 100, 1, "Дискретность изменения значения ФПД"},
    {0x2D, 0x08, 0, 100, 0, "Задание ФПД"},
    {0x2E, 0x08, 0, 100, 0, "Минимальное значение задания ФПД"},
    {0x2F, 0x08, 0, 100, 100, "Максимальное значение задания ФПД"},
    // Rows 46..81: numbers 0x33..0x56.
    {0x33, 0x4A, 0, 7, 1, "Селектор сигнала \"пуск вперед\""},
    {0x34, 0x4A, 0, 255, 16, "Источник сигнала \"пуск вперед\""},
    {0x35, 0x4A, 0, 7, 1, "Селектор сигнала \"пуск назад\""},
    {0x36, 0x4A, 0, 255, 17, "Источник сигнала \"пуск назад\""},
    {0x37, 0x4A, 0, 7, 1, "Селектор сигнала \"стоп\""},
    {0x38, 0x4A, 0, 255, 0, "Источник сигнала \"стоп\""},
    {0x39, 0x4A, 0, 7, 0, "Селектор сигнала \"сброс\""},
    {0x3A, 0x4A, 0, 255, 19, "Источник сигнала \"сброс\""},
    {0x3B, 0x4A, 0, 1, 0, "Режим управления пуском"},
    {0x3C, 0x68, 0, 100, 20, "Время антидребезга сигналов \"Вперед\" и \"Назад\""},
    {0x3D, 0x4A, 0, 255, 120, "Адрес дискретного сигнала для свечения светодиода 1"},
    {0x3E, 0x4A, 0, 255, 0, "Адрес дискретного сигнала для мигания светодиода 1"},
    {0x3F, 0x4A, 0, 255, 121, "Адрес дискретного сигнала для свечения светодиода 2"},
    {0x40, 0x4A, 0, 255, 0, "Адрес дискретного сигнала для мигания светодиода 2"},
    {0x41, 0x4A, 0, 255, 66, "Адрес дискретного сигнала для свечения светодиода 3"},
    {0x42, 0x4A, 0, 255, 67, "Адрес дискретного сигнала для мигания светодиода 3"},
    {0x43, 0x4A, 0, 255, 64, "Адрес дискретного сигнала для свечения светодиода 4"},
    {0x44, 0x4A, 0, 255, 69, "Адрес дискретного сигнала для мигания светодиода 4"},
    {0x45, 0x5A, 0, 250, 10, "Время запрета анализа тока"},
    {0x46, 0x02, 0, 0, 0, "Зарезервировано"},
    {0x47, 0x0A, 1, 60, 30, "Время работы время-токовой защиты при 10% перегрузке"},
    {0x48, 0x08, 0, 200, 150, "Уставка тока короткого замыкания"},
    {0x49, 0x28, 0, 250, 100, "Время задержки положительного фронта сигнала \"ток короткого замыкания\""},
    {0x4A, 0x08, 100, 200, 120, "Уставка время-токовой защиты"},
    {0x4B, 0x08, 0, 100, 10, "Ширина зоны нечувствительности определения наличия тока"},
    {0x4C, 0x08, 0, 100, 5, "Ширина гистерезиса определения наличия тока"},
    {0x4D, 0x28, 0, 250, 100, "Время задержки положительного фронта сигнала \"отсутствие тока\""},
    {0x4E, 0x4A, 0, 63, 63, "Маскирование обнаруженных нестандартных ситуаций"},
    {0x4F, 0x0A, 0, 255, 0, "Источник сигнала аварии \"Сеть\""},
    {0x50, 0x4A, 0, 3, 0, "Разрешение работы функций АПВ"},
    {0x51, 0x48, 1, 60, 60, "Время работы функции АПВ по нештатной ситуации \"перегрев по току\""},
    {0x52, 0x48, 1, 60, 60, "Время работы функции АПВ по нештатной ситуации \"отсутствие тока\""},
    {0x53, 0x4A, 0, 10, 0, "Количество попыток функции АПВ по нештатной ситуации \"перегрев по току\""},
    {0x54, 0x4A, 0, 10, 0, "Количество попыток функции АПВ по нештатной ситуации \"отсутствие тока\""},
    {0x55, 0x48, 1, 20, 1, "Время сброса аварии от функции АПВ по нештатной ситуации \"перегрев по току\""},
    {0x56, 0x48, 1, 10, 1, "Время сброса аварии от функции АПВ по нештатной ситуации \"отсутствие тока\""},
    // Rows 82..91: numbers 0x58..0x61.
    {0x58, 0x4A, 1, 240, 1, "Сетевой адрес устройства"},
    {0x59, 0x48, 1, 60, 10, "Таймаут потери связи"},
    {0x5A, 0x4A, 0, 255, 0, "Значения сигналов основных команд при потере связи"},
    {0x5B, 0x4A, 0, 255, 0, "Значения сигналов дополнительных команд при потере связи"},
    {0x5C, 0x4A, 0, 255, 0, "Значения вспомогательных сигналов при потере связи"},
    {0x5D, 0x4A, 0, 255, 0, "Значения вспомогательных сигналов при потере связи"},
    {0x5E, 0x49, s8(-100), 100, 0, "Значение сигнала задания при потере связи"},
    {0x5F, 0x49, s8(-100), 100, 0, "Значение сигнала обратной связи при потере связи"},
    {0x60, 0x49, s8(-100), 100, 0, "Значение дополнительного сигнала при потере связи"},
    {0x61, 0x49, s8(-100), 100, 0, "Значение вспомогательного сигнала при потере связи"},
    // Rows 92..104: the general group collects the remaining numbers.
    {0x0E, 0x0A, 0, 9, 0, "Номинал измерения тока (старшая часть)"},
    {0x0F, 0x0A, 0, 99, 50, "Номинал измерения тока (младшая часть)"},
    {0x30, 0x8A, 0, 9, 5, "Предел измерения тока (старшая часть)"},
    {0x31, 0x8A, 0, 99, 0, "Предел измерения тока (младшая часть)"},
    {0x32, 0x8A, 0, 2, 0, "Код позиции точки измерения тока"},
    {0x57, 0x0A, 0, 255, 0, "Пароль редактирования параметров"},
    {0x62, 0x4A, 0, 255, 0, "Пароль для сброса счетчика моторесурса"},
    {0x63, 0x08, 0, 255, 0, "Установка значений всех параметров из FLASH"},
    {0x64, 0x58, 0, 255, 16, "Версия текущего программного обеспечения"},
    {0x65, 0x4A, 0, 255, 0, "Моторесурс (младший байт)"},
    {0x66, 0x4A, 0, 255, 0, "Моторесурс (1-ый байт)"},
    {0x67, 0x4A, 0, 255, 0, "Моторесурс (2-ой байт)"},
    {0x68, 0x4A, 0, 255, 0, "Моторесурс (старший байт)"},
}};

// title, first row, row count, first live value, live value count
constexpr std::array<ParameterGroup, kGroupCount> kGroups{{
    {"Дискретные входы", 0, 4, 0, 1},
    {"Дискретные выходы", 4, 4, 1, 1},
    {"Аналоговые входы", 14, 15, 2, 4},
    {"Аналоговые выходы", 30, 3, 6, 1},
    {"Фиксированные уставки", 34, 4, 7, 4},
    {"ФПД", 38, 8, 11, 1},
    {"Логика", 46, 19, 12, 1},
    {"Нештатные ситуации", 66, 9, 13, 3},
    {"Протокол", 82, 10, 16, 3},
    {"Общие параметры", 92, 13, -1, 0},
}};

// kind, source index, name, unit
constexpr std::array<LiveValueDescriptor, kLiveValueCount> kLiveValues{{
    {LiveValueKind::StateByte, 2, "Состояние дискретных входов", ""},
    {LiveValueKind::StateByte, 3, "Состояние дискретных выходов", ""},
    {LiveValueKind::AnalogPercent, 3, "Состояние входа A", "%"},
    {LiveValueKind::AnalogPercent, 4, "Состояние входа B", "%"},
    {LiveValueKind::AnalogPercent, 5, "Состояние входа C", "%"},
    {LiveValueKind::AnalogPercent, 6, "Средний ток", "%"},
    {LiveValueKind::AnalogPercent, 7, "Состояние выхода", "%"},
    {LiveValueKind::AnalogPercent, 8, "Фиксированная уставка 1", "%"},
    {LiveValueKind::AnalogPercent, 9, "Фиксированная уставка 2", "%"},
    {LiveValueKind::AnalogPercent, 10, "Фиксированная уставка 3", "%"},
    {LiveValueKind::AnalogPercent, 11, "Фиксированная уставка 4", "%"},
    {LiveValueKind::AnalogPercent, 12, "Сигнал ФПД", "%"},
    {LiveValueKind::StateByte, 14, "Сформированные команды", ""},
    {LiveValueKind::StateByte, 9, "Состояние фазы А", ""},
    {LiveValueKind::StateByte, 10, "Состояние фазы B", ""},
    {LiveValueKind::StateByte, 11, "Состояние фазы С", ""},
    {LiveValueKind::StateByte, 16, "Основные команды", ""},
    {LiveValueKind::AnalogPercent, 13, "Сигнал задания", "%"},
    {LiveValueKind::AnalogPercent, 14, "Сигнал обратной связи", "%"},
}};

// Inverts the catalogue: entry n of the result is the row that describes parameter number n. The
// two orders differ because the last group gathers numbers left out of the earlier blocks. Number
// 0x0E is at row 92, for instance, while 0x10 is already at row 14. Rows end at 104, so each fits
// in a byte.
constexpr std::array<std::uint8_t, kParameterCount> invertNumbers() {
    std::array<std::uint8_t, kParameterCount> map{};
    // The index written is the parameter number and the value is the row. A repeated number would
    // overwrite the earlier row and leave the number it displaced at the initial 0, which is why
    // numbersAreBijection has to hold for this map to be usable.
    for (int row = 0; row < kParameterCount; ++row)
        map[kCatalogue[row].number] = static_cast<std::uint8_t>(row);
    return map;
}

// Shows that the numbers are exactly 0..104 without looking for gaps. There are as many rows as
// possible numbers, so if each number is in range and none repeats, none can be absent.
constexpr bool numbersAreBijection() {
    std::array<bool, kParameterCount> seen{};
    for (const ParameterDescriptor& row : kCatalogue) {
        // The range test stands first so that seen is not indexed with a number beyond its end.
        if (row.number >= kParameterCount || seen[row.number])
            return false;
        seen[row.number] = true;
    }
    return true;
}
// Suppose row 92 carried 0x10 instead of 0x0E: 0x10 would then map to row 92, the later one, and
// 0x0E would map to row 0, showing another parameter's value under its number. The build stops
// here instead.
static_assert(numbersAreBijection(), "every parameter number must occur exactly once");

// Checks what groupMember and groupLiveValue rely on when they add a position to a group's start.
// Rows may belong to no group, as 8..13 and 75..81 do, so gaps between row ranges are accepted.
// Live values are held to a stricter rule: the groups must take them in order, with no gap and no
// overlap.
constexpr bool groupsAreConsistent() {
    // Index just past the live values handed out so far. With the present table it runs 1, 2, 6,
    // 7, 11, 12, 13, 16, 19 and stays at 19 for the last group.
    int liveEnd = 0;
    for (const ParameterGroup& group : kGroups) {
        if (group.firstRow < 0 || group.rowCount < 0 || group.firstRow + group.rowCount > kParameterCount)
            return false;
        // A group without live values is exempt, which lets the last one hold -1 as its first
        // index.
        if (group.liveValueCount > 0 && group.firstLiveValue != liveEnd)
            return false;
        liveEnd += group.liveValueCount;
    }
    // A live value added to the table but to no group, or counted in a group but absent from the
    // table, shows up as a different total.
    return liveEnd == kLiveValueCount;
}
static_assert(groupsAreConsistent(), "groups must lie inside the catalogue and share out the live values");

// liveValueText uses sourceIndex directly as an index into the snapshot, so the bound is proved
// here at compile time. State bytes are not tested: their array has 256 places and the entries
// above go no higher than 16.
constexpr bool liveSourcesInRange() {
    for (const LiveValueDescriptor& live : kLiveValues)
        if (live.kind == LiveValueKind::AnalogPercent && live.sourceIndex >= 32)
            return false;
    return true;
}
// The 32 repeats the size of DeviceValues::analogValues; a change to that array has to be carried
// over to the check.
static_assert(liveSourcesInRange(), "analog live values index the 32 analog words");

// The group queries below use this to answer an unknown group with an empty result instead of
// indexing kGroups.
bool validGroup(int group) { return group >= 0 && group < kGroupCount; }
} // namespace

// constinit makes the compiler compute the map, so static initialisers in other source files can
// use it whatever order they run in. The index must be a parameter number in 0..104.
constinit const std::array<std::uint8_t, kParameterCount> numberToRow = invertNumbers();

// The span refers to the static table, so it and the descriptors reached through it stay valid for
// the whole run; the same goes for the two other table accessors.
std::span<const ParameterDescriptor, kParameterCount> ParameterCatalogue() { return kCatalogue; }

// For callers that already hold a valid row; groupMember is the lookup that answers a bad position
// with null. With NDEBUG defined the assert disappears, so keeping the range is the caller's duty.
const ParameterDescriptor& catalogueRow(int row) {
    assert(row >= 0 && row < kParameterCount);
    return kCatalogue[static_cast<std::size_t>(row)];
}

std::span<const ParameterGroup, kGroupCount> parameterGroups() { return kGroups; }

std::span<const LiveValueDescriptor, kLiveValueCount> LiveValueTable() { return kLiveValues; }

// The 0 for an unknown group makes a loop over its positions do nothing and makes groupMember
// refuse whatever position it is given.
int groupParameterCount(int group) { return validGroup(group) ? kGroups[group].rowCount : 0; }

// Row 0 is also the true start of group 0, so the result does not tell an unknown group apart;
// groupParameterCount does.
int groupFirstRow(int group) { return validGroup(group) ? kGroups[group].firstRow : 0; }

// Returns 0 for an unknown group and also for group 9, which has parameters but no live values.
int liveValueCount(int group) { return validGroup(group) ? kGroups[group].liveValueCount : 0; }

// A result of -1 means there is nothing to index, either because the group is unknown or because
// it has no live values.
int groupFirstLiveValue(int group) { return validGroup(group) ? kGroups[group].firstLiveValue : -1; }

// Translates a position within a group into its descriptor, or null. Group 5 starts at row 38 and
// has 8 rows, so position 5 gives row 43, number 0x2D, and position 8 gives null.
const ParameterDescriptor* groupMember(int group, int position) {
    // This one test covers the group as well: an unknown group counts 0 parameters, so the
    // function returns before kGroups is indexed with it.
    if (position < 0 || position >= groupParameterCount(group))
        return nullptr;
    return &kCatalogue[kGroups[group].firstRow + position];
}

// Works like groupMember but over the live value table. Group 7 starts at entry 13, so position 1
// gives entry 14, which reads state byte 10.
const LiveValueDescriptor* groupLiveValue(int group, int position) {
    // For group 9 the count of 0 ends the call here, so its starting index of -1 is not used in
    // the sum below.
    if (position < 0 || position >= liveValueCount(group))
        return nullptr;
    return &kLiveValues[kGroups[group].firstLiveValue + position];
}

// Finds the group by trying each row range in turn. The ranges do not overlap, so the first match
// is the sole one: row 70 falls in 66..74 and gives group 7.
int rowGroup(int row) {
    for (int group = 0; group < kGroupCount; ++group)
        if (row >= kGroups[group].firstRow && row < kGroups[group].firstRow + kGroups[group].rowCount)
            return group;
    // Reached for rows that no group shows, such as 8 or 75, and for rows outside the catalogue.
    return -1;
}

// Decodes a stored byte by the row's signedness: 0x9C is -100 in a signed row and 156 in an
// unsigned one. The limits of signed rows are stored the same way, so they need this decoding
// before a comparison; as a raw byte, a minimum of -100 would exceed a maximum of 100.
int descriptorValue(const ParameterDescriptor& row, std::uint8_t byte) {
    // Both branches promote to int, so the sign obtained from the int8_t cast survives in the
    // result.
    return (row.flags & SignedFlag) ? static_cast<std::int8_t>(byte) : byte;
}
