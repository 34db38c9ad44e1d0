#!/usr/bin/python3
# Writes the export benchmark's bill of quantities as an Excel 97-2003 workbook (xlwt), with the same
# content as the .xlsx generator of the workbook-reading benchmark: a merged title, column captions,
# chapters of positions and a merged header row now and then.
#
#   make-xls.py FILE ROWS            (ROWS at most 65536, the format's limit)
import sys
import xlwt

def main(path, rows):
    columns = 17
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Смета")
    bold = xlwt.easyxf("font: bold on")
    money = xlwt.easyxf(num_format_str="#,##0.00")
    works = ["Разработка грунта в отвал экскаваторами", "Устройство бетонной подготовки",
             "Устройство фундаментов", "Кладка стен из кирпича", "Монтаж плит перекрытий",
             "Устройство кровли из наплавляемых материалов", "Штукатурка поверхностей",
             "Окраска водоэмульсионными составами", "Прокладка трубопроводов", "Монтаж светильников"]
    extra = ["с погрузкой", "толщиной 100 мм", "вручную", "на высоте до 5 м", "в стесненных условиях"]
    units = ["м3", "100 м3", "м2", "100 м2", "т", "шт", "м", "компл"]
    notes = ["по проекту", "уточнить", "К=1,15", "см. ведомость"]
    captions = ["№", "Шифр", "Наименование", "Доп.", "Ед.", "Кол.", "Цена", "Сумма",
                "ОЗП", "ЭМ", "ЗПМ", "МАТ", "НР", "ТЗ", "ТЗМ", "Ресурс", "Примечание"]
    sheet.write_merge(0, 0, 0, columns - 1, "Ведомость объёмов работ", bold)
    for c, caption in enumerate(captions):
        sheet.write(1, c, caption, bold)
    chapter = position = 0
    for r in range(2, rows):
        if (r - 2) % 500 == 0:
            chapter += 1
            sheet.write(r, 0, "Раздел %d. Работы по захватке %d" % (chapter, chapter), bold)
            continue
        if (r - 2) % 100 == 50:
            sheet.write_merge(r, r, 0, columns - 1, "Подраздел %d.%d" % (chapter, (r - 2) % 500 // 100 + 1), bold)
            continue
        position += 1
        quantity = 1 + (position * 37 % 1000) / 10.0
        price = 10 + (position * 53 % 5000) / 4.0
        sheet.write(r, 0, position)
        sheet.write(r, 1, "ФЕР%02d-%02d-%03d-%02d" % (position % 47 + 1, position % 13 + 1, position % 211 + 1, position % 7 + 1))
        sheet.write(r, 2, works[position % 10])
        sheet.write(r, 3, extra[position % 5])
        sheet.write(r, 4, units[position % 8])
        sheet.write(r, 5, quantity)
        sheet.write(r, 6, price, money)
        sheet.write(r, 7, quantity * price, money)
        for c in range(8, 15):
            sheet.write(r, c, price * (c - 7) / 31.0, money)
        sheet.write(r, 15, quantity * 1.02)
        sheet.write(r, 16, notes[position % 4])
    book.save(path)

if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
