#pragma once

// Namespace URIs the XMP reader and the PDF/A schema checks know, keyed by
// their usual prefixes. Namespaces are always compared by URI.

#include <string_view>

namespace zandor_xmp::ns {

inline constexpr std::string_view RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view XML = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view X = "adobe:ns:meta/";
inline constexpr std::string_view DC = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view XMP = "http://ns.adobe.com/xap/1.0/";
inline constexpr std::string_view PDF = "http://ns.adobe.com/pdf/1.3/";
inline constexpr std::string_view PDFAID = "http://www.aiim.org/pdfa/ns/id/";
inline constexpr std::string_view PDFA_EXTENSION = "http://www.aiim.org/pdfa/ns/extension/";
inline constexpr std::string_view PDFA_SCHEMA = "http://www.aiim.org/pdfa/ns/schema#";
inline constexpr std::string_view PDFA_PROPERTY = "http://www.aiim.org/pdfa/ns/property#";
inline constexpr std::string_view PDFA_TYPE = "http://www.aiim.org/pdfa/ns/type#";
inline constexpr std::string_view PDFA_FIELD = "http://www.aiim.org/pdfa/ns/field#";
inline constexpr std::string_view XMP_RIGHTS = "http://ns.adobe.com/xap/1.0/rights/";
inline constexpr std::string_view XMP_MM = "http://ns.adobe.com/xap/1.0/mm/";
inline constexpr std::string_view XMP_BJ = "http://ns.adobe.com/xap/1.0/bj/";
inline constexpr std::string_view XMP_TPG = "http://ns.adobe.com/xap/1.0/t/pg/";
inline constexpr std::string_view XMP_DM = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";
inline constexpr std::string_view XMP_G = "http://ns.adobe.com/xap/1.0/g/";
inline constexpr std::string_view XMP_G_IMG = "http://ns.adobe.com/xap/1.0/g/img/";
inline constexpr std::string_view PHOTOSHOP = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr std::string_view TIFF = "http://ns.adobe.com/tiff/1.0/";
inline constexpr std::string_view EXIF = "http://ns.adobe.com/exif/1.0/";
inline constexpr std::string_view AUX = "http://ns.adobe.com/exif/1.0/aux/";
inline constexpr std::string_view CRS = "http://ns.adobe.com/camera-raw-settings/1.0/";
inline constexpr std::string_view ST_DIM = "http://ns.adobe.com/xap/1.0/sType/Dimensions#";
inline constexpr std::string_view ST_EVT = "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#";
inline constexpr std::string_view ST_REF = "http://ns.adobe.com/xap/1.0/sType/ResourceRef#";
inline constexpr std::string_view ST_VER = "http://ns.adobe.com/xap/1.0/sType/Version#";
inline constexpr std::string_view ST_JOB = "http://ns.adobe.com/xap/1.0/sType/Job#";
inline constexpr std::string_view ST_FNT = "http://ns.adobe.com/xap/1.0/sType/Font#";

}  // namespace zandor_xmp::ns
