#!/usr/bin/perl
# Prints a DMAP body read from standard input. Net::DAAP::DMAP knows the DAAP codes; the remote
# control codes are added to its table here.
#   perl dmapdump.pl            the tree of dmap_unpack
#   perl dmapdump.pl --compact  one line: "tag{…}" for containers, "tag=value" otherwise, numbers
#                               read at the width the body gives them, raw values as hex,
#                               codes it does not know left out
use strict;
use warnings;
use Net::DAAP::DMAP qw(dmap_unpack);
use Encode;

my %codes = (
    12 => [qw(caci cmgt cmst cmsi cmbu cmbi casp canp capl ceQR ceQS)],
    1  => [qw(cmik cmsp cmsb aeFR cmsv cmsc cass caov casu ceSG ceDR cmrl caps cash carp cavc
              cafe cafs cave cavs casc aels aelb aead caks ceGS ceQA ceQu ceMQ)],
    3  => [],
    5  => [qw(cmpr capr atCV cmsr cant cast cmvo caas caar cmmk ceNQ ceQI ceQi ceQm ceQk cmbr)],
    7  => [qw(ceSX asai)],
    9  => [qw(cann cana canl cang ceNR cmbd cmbs cmbt cmbm ceQn ceQr ceQa ceQg ceQh ceQl canv cany ceSD)],
);
while (my ($type, $list) = each %codes) {
    for my $code (@$list) {
        $Net::DAAP::DMAP::Types->{$code} ||= {ID => $code, NAME => "dacp.$code", TYPE => $type};
    }
}
my %codeOfName = map { $Net::DAAP::DMAP::Types->{$_}{NAME} => $_ } keys %$Net::DAAP::DMAP::Types;
my %raw = map { $_ => 1 } qw(canp capl ceSD ceQs ceQL);

sub compact {
    my $buf = shift;
    my @out;
    while (length $buf >= 8) {
        my ($tag, $len) = unpack("a4N", $buf);
        my $data = substr($buf, 8, $len);
        substr($buf, 0, 8 + $len) = '';
        my $type = $Net::DAAP::DMAP::Types->{$tag}{TYPE} || 0;
        if ($raw{$tag}) { push @out, "$tag=" . unpack("H*", $data); next; }
        if ($type == 12) { push @out, "$tag\{" . compact($data) . "}"; next; }
        if ($type == 9) { push @out, "$tag=" . decode('utf-8', $data); next; }
        next unless $type;
        my $value = 0;
        $value = $value * 256 + ord($_) for split //, $data;
        push @out, "$tag=$value";
    }
    return join ' ', @out;
}

sub tree {
    my ($node, $depth) = @_;
    for my $entry (@$node) {
        my ($name, $value) = @$entry;
        $name = $codeOfName{$name} || $name;
        if (ref $value eq 'ARRAY') {
            print '  ' x $depth, "$name\n";
            tree($value, $depth + 1);
        } else {
            print '  ' x $depth, "$name: ", (defined $value ? $value : ''), "\n";
        }
    }
}

binmode STDOUT, ':utf8';
binmode STDIN;
local $/;
my $body = <STDIN>;
if (@ARGV && $ARGV[0] eq '--compact') {
    print compact($body);
} else {
    tree(dmap_unpack($body), 0);
}
