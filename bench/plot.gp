# Draws the pictures of bench/run.sh from the series it wrote, one file of
# "x y" lines each, into SVG files.
#   gnuplot -e "data='build/bench/plot'; pictures='build/bench'" bench/plot.gp
set terminal svg size 760,440 dynamic enhanced font "Helvetica,13" background "#ffffff"
set grid
set key below

set output pictures."/bench-size.svg"
set title "Time against file size (fastest of the rounds, warm page cache)"
set xlabel "file size (MB)"
set ylabel "time (ms)"
set xrange [0:*]
set yrange [0:*]
plot data."/rosterlist.dat" with linespoints lw 2 pt 7 title "rosterlist, player files", \
     data."/cat-players.dat" with linespoints lw 2 pt 6 dt 2 title "cat, player files", \
     data."/postcheck.dat" with linespoints lw 2 pt 5 title "postcheck, mail files, 10 names", \
     data."/cat-mail.dat" with linespoints lw 2 pt 4 dt 2 title "cat, mail files"

set output pictures."/bench-names.svg"
set title "postcheck: time against the number of distinct names (fastest of the rounds)"
set xlabel "distinct names"
set ylabel "time (ms)"
set logscale xy
set autoscale
set format x "10^{%L}"
set format y "10^{%L}"
plot data."/names-1m.dat" with linespoints lw 2 pt 7 title "1,000,000 records (100 MB), 70% waiting", \
     data."/names-distinct.dat" with linespoints lw 2 pt 5 title "every message to a name of its own"
