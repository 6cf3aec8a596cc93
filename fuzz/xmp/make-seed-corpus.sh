#!/bin/sh
# Writes a small seed corpus for fuzz_xmp_sidecar into DIR (default: ./corpus-xmp): sidecars
# written by exiftool (element form, language alternatives, bags, GPS coordinates and
# rationals) and one in the attribute form. Nothing here is committed.
set -eu
out=${1:-corpus-xmp}
mkdir -p "$out"
rm -f "$out/exiftool.xmp" "$out/title.xmp"
exiftool -q -o "$out/exiftool.xmp" '-XMP-dc:Title=Harbour & Bridge' \
  '-XMP-photoshop:DateCreated=2019:05:06 10:11:12+02:00' -XMP-exif:GPSLatitude=-33.86 \
  -XMP-exif:GPSLongitude=151.21 -XMP-exif:GPSAltitude=10 '-XMP-exif:GPSAltitudeRef#=1' \
  -XMP-dc:Description=Dusk -XMP-dc:Subject=harbour '-XMP-dc:Subject=New York'
exiftool -q -o "$out/title.xmp" -XMP-dc:Title=Only
cat > "$out/attributes.xmp" <<'XMP'
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" xmlns:exif="http://ns.adobe.com/exif/1.0/"
 photoshop:DateCreated="2019-05-06T10:11" exif:GPSLatitude="33,51,36S" exif:GPSLongitude="-70.5"
 dc:title="Fish &amp; Chips"/></rdf:RDF></x:xmpmeta>
XMP
echo "seed corpus in $out: $(ls "$out" | wc -l) files"
