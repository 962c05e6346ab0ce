#!/usr/bin/env bash
# Builds a corpus of real C code for bench/search_bench.sh, outside the
# repository, so that it can be rebuilt the same way at any time.
#
#   bench/search_corpus.sh kernel DIR   the Linux 6.1 directories kernel, mm,
#                                       fs, net and include, copied as they are
#   bench/search_corpus.sh small DIR    many small files: the C sources of
#                                       binutils 2.40, each cut into pieces of
#                                       about 4 KB at the end of a top-level
#                                       block ("}" in the first column)
#
# DIR gets tree/ (the corpus; the tools search it whole) and files.lst (its
# files, one a line, relative to tree/, in byte order). Only *.c and *.h
# files are kept, and only those a search takes through to its end: lines of
# at most 253 characters before their line end, paths of at most 55
# characters, no "#include" followed by anything but '<', '"' or '>' (a name
# given through a macro stops a search), no NUL and no Ctrl-Z (which ends a
# file read as text).
#
# Sources: /work/corpus/linux-source-6.1 and /work/corpus/binutils-2.40, or
# KERNEL_SRC and BINUTILS_SRC. Nothing here is a test.
set -euo pipefail
KIND=${1:?usage: search_corpus.sh kernel|small DIR}
DIR=${2:?usage: search_corpus.sh kernel|small DIR}
KERNEL_SRC=${KERNEL_SRC:-/work/corpus/linux-source-6.1}
BINUTILS_SRC=${BINUTILS_SRC:-/work/corpus/binutils-2.40}
PIECE_BYTES=${PIECE_BYTES:-1500}   # a piece ends at the first block end after this

rm -rf "$DIR"
mkdir -p "$DIR/tree"
TREE=$DIR/tree

case $KIND in
kernel)
    (cd "$KERNEL_SRC" && find kernel mm fs net include -type f -name '*.[ch]' -print0 |
        LC_ALL=C sort -z | tar -cf - --null -T -) | tar -xf - -C "$TREE"
    ;;
small)
    (cd "$BINUTILS_SRC" && find . -type f -name '*.[ch]' | sed 's|^\./||' | LC_ALL=C sort) |
    PIECE_BYTES=$PIECE_BYTES perl -e '
        use strict; use warnings;
        my ($src, $tree, $limit) = @ARGV;
        while (my $f = <STDIN>) {
            chomp $f;
            my ($dir, $stem, $ext) = $f =~ m{^(?:(.*)/)?([^/]+)\.([ch])$} or next;
            $dir //= ".";
            open(my $in, "<:raw", "$src/$f") or die "$f: $!";
            my @pieces = ("");
            while (my $line = <$in>) {
                $pieces[-1] .= $line;
                push @pieces, "" if length($pieces[-1]) >= $limit && $line =~ /^}/;
            }
            close $in;
            pop @pieces if $pieces[-1] eq "";
            system("mkdir", "-p", "$tree/$dir") == 0 or die;
            for my $i (0 .. $#pieces) {
                my $name = sprintf("%s/%s_%d.%s", $dir, $stem, $i + 1, $ext);
                open(my $out, ">:raw", "$tree/$name") or die "$name: $!";
                print $out $pieces[$i];
                close $out;
            }
        }' "$BINUTILS_SRC" "$TREE" "$PIECE_BYTES"
    ;;
*)
    echo "search_corpus.sh: unknown corpus $KIND (kernel or small)" >&2
    exit 64
    ;;
esac

# Keep the files a search takes to its end; remove the others from the tree.
(cd "$TREE" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
perl -e '
    use strict; use warnings;
    my ($tree, $kept) = @ARGV;
    open(my $list, ">", $kept) or die;
    my ($files, $dropped) = (0, 0);
    FILE: while (my $f = <STDIN>) {
        chomp $f;
        my $path = "$tree/$f";
        my $ok = $f =~ /\.[ch]$/ && length($f) <= 55;
        if ($ok) {
            open(my $in, "<:raw", $path) or die "$f: $!";
            local $/;
            my $text = <$in>;
            close $in;
            $ok = $text !~ /[\x00\x1a]/
               && $text !~ /#include(?:[ \t]*(?:\r?\n|$)|[ \t]+[^<">\s])/;
            for my $line (split /\n/, $text) {
                $line =~ s/\r$//;
                next if length($line) <= 253;
                $ok = 0;
                last;
            }
        }
        if ($ok) { print $list "$f\n"; $files++; }
        else { unlink $path or die "$f: $!"; $dropped++; }
    }
    close $list;
    print STDERR "corpus: $files files kept, $dropped left out\n";
' "$TREE" "$DIR/files.lst"
find "$TREE" -type d -empty -delete
