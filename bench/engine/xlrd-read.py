#!/usr/bin/python3
# The reference for reading an .xls sheet: xlrd opens the workbook and takes the values of every row.
#
#   xlrd-read.py FILE SHEET
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_name(sys.argv[2])
for r in range(sheet.nrows):
    sheet.row_values(r)
