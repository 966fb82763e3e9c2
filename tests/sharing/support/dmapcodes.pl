#!/usr/bin/perl
# Reads a "content-codes" answer into Net::DAAP::DMAP's table (its own table is replaced by the
# server's listing), then walks DMAP bodies by that listing alone and prints one line for each
# element it could not decode, nothing for a body it decodes whole:
#   perl dmapcodes.pl CONTENT-CODES BODY...
#   unknown<TAB>file<TAB>code            a code the listing does not name
#   width<TAB>file<TAB>code<TAB>length   a number whose length is not its listed type's width
# The first line is "listed<TAB>N", the number of codes the listing names.
use strict;
use warnings;
use Net::DAAP::DMAP qw(dmap_unpack update_content_codes);

sub slurp {
    my $path = shift;
    open(my $in, '<:raw', $path) or die "$path: $!";
    local $/;
    my $text = <$in>;
    return defined $text ? $text : '';
}

my %width = (1 => 1, 2 => 1, 3 => 2, 5 => 4, 7 => 8, 10 => 4, 11 => 4);

sub walk {
    my ($file, $buf) = @_;
    while (length $buf >= 8) {
        my ($tag, $len) = unpack("a4N", $buf);
        my $data = substr($buf, 8, $len);
        substr($buf, 0, 8 + $len) = '';
        my $entry = $Net::DAAP::DMAP::Types->{$tag};
        if (!$entry) { print "unknown\t$file\t$tag\n"; next; }
        my $type = $entry->{TYPE};
        if ($type == 12) { walk($file, $data); next; }
        print "width\t$file\t$tag\t$len\n" if $width{$type} && $width{$type} != $len;
    }
}

my ($codes, @bodies) = @ARGV;
update_content_codes(dmap_unpack(slurp($codes)));
print "listed\t", scalar(keys %$Net::DAAP::DMAP::Types), "\n";
walk($_, slurp($_)) for @bodies;
