#!/usr/bin/perl
# Run on a Japanese manual page after po4a: perl -CSD line-breaks.pl < in > out
# groff breaks lines at spaces only, and Japanese has none: a break point
# (\:) between two Japanese letters lets it break there, except before the
# marks that never start a line (、。」ー, small kana). The page is set
# ragged right, so the few spaces are not stretched; headings are left whole
# for mandb, and the encoding is named for man.
use strict;
use warnings;
use utf8;

my $wide = qr/[\p{Han}\p{Hiragana}\p{Katakana}\x{3000}-\x{303F}\x{FF00}-\x{FFEF}]/;
my $no_start = qr/[、。，．・：；？！）」』】〕ー\x{3041}\x{3043}\x{3045}\x{3047}\x{3049}\x{3063}\x{3083}\x{3085}\x{3087}\x{308E}\x{30A1}\x{30A3}\x{30A5}\x{30A7}\x{30A9}\x{30C3}\x{30E3}\x{30E5}\x{30E7}\x{30EE}\x{30F5}\x{30F6}]/;
print "'\\\" -*- coding: UTF-8 -*-\n";
while (<STDIN>) {
  s/(?<=$wide)(?=$wide)(?!$no_start)/\\:/g unless /^\.(TH|SH|SS)\b/;
  print;
  print ".ad l\n" if /^\.TH /;
}
