; PELIMARD control file of the example model
; A line: the year in columns 6-7, the alternative's letter in column 8
A    25b
; P names the peak link file, O the off-peak one, from column 6
P    peak_links.dbf
O    offpeak_links.dbf
