// The XMP properties that PDF/A admits without an extension schema.

#include <zandor_xmp/namespaces.hpp>
#include <zandor_xmp/schemas.hpp>

#include <initializer_list>

namespace zandor_xmp::schemas {

namespace {

void add(SchemasDefinition& d, std::string_view ns_uri, std::string_view type,
         std::initializer_list<std::string_view> names) {
    for (auto n : names) d.register_property(ns_uri, n, type);
}

}  // namespace

SchemasDefinition basic_schema(ValidatorsContainer container) {
    SchemasDefinition d(std::move(container));
    add(d, ns::PDFAID, "integer", {"part"});
    add(d, ns::PDFAID, "text", {"amd"});

    add(d, ns::DC, "bag propername", {"contributor", "publisher"});
    add(d, ns::DC, "text", {"coverage", "identifier", "source"});
    add(d, ns::DC, "seq propername", {"creator"});
    add(d, ns::DC, "seq date", {"date"});
    add(d, ns::DC, "lang alt", {"description", "rights", "title"});
    add(d, ns::DC, "mimetype", {"format"});
    add(d, ns::DC, "bag locale", {"language"});
    add(d, ns::DC, "bag text", {"relation", "subject", "type"});

    add(d, ns::XMP, "bag text", {"Advisory", "Identifier"});
    add(d, ns::XMP, "url", {"BaseURL"});
    add(d, ns::XMP, "date", {"CreateDate", "MetadataDate", "ModifyDate"});
    add(d, ns::XMP, "agentname", {"CreatorTool"});
    add(d, ns::XMP, "text", {"Nickname"});
    add(d, ns::XMP, "alt thumbnail", {"Thumbnails"});

    add(d, ns::XMP_RIGHTS, "url", {"Certificate", "WebStatement"});
    add(d, ns::XMP_RIGHTS, "boolean", {"Marked"});
    add(d, ns::XMP_RIGHTS, "bag propername", {"Owner"});
    add(d, ns::XMP_RIGHTS, "lang alt", {"UsageTerms"});

    add(d, ns::XMP_MM, "resourceref", {"DerivedFrom", "ManagedFrom", "RenditionOf"});
    add(d, ns::XMP_MM, "uri", {"DocumentID", "InstanceID", "ManageTo", "ManageUI"});
    add(d, ns::XMP_MM, "seq resourceevent", {"History"});
    add(d, ns::XMP_MM, "agentname", {"Manager"});
    add(d, ns::XMP_MM, "text", {"ManagerVariant", "RenditionParams", "VersionID"});
    add(d, ns::XMP_MM, "renditionclass", {"RenditionClass"});
    add(d, ns::XMP_MM, "seq version", {"Versions"});
    add(d, ns::XMP_MM, "url", {"LastURL"});
    add(d, ns::XMP_MM, "integer", {"SaveID"});

    add(d, ns::XMP_BJ, "bag job", {"JobRef"});
    add(d, ns::XMP_TPG, "dimensions", {"MaxPageSize"});
    add(d, ns::XMP_TPG, "integer", {"NPages"});

    add(d, ns::PDF, "text", {"Keywords", "PDFVersion"});
    add(d, ns::PDF, "agentname", {"Producer"});

    add(d, ns::PHOTOSHOP, "text",
        {"AuthorsPosition", "Category", "City", "Country", "Credit", "Headline", "Instructions",
         "Source", "State", "TransmissionReference"});
    add(d, ns::PHOTOSHOP, "propername", {"CaptionWriter"});
    add(d, ns::PHOTOSHOP, "date", {"DateCreated"});
    add(d, ns::PHOTOSHOP, "integer", {"Urgency"});

    add(d, ns::TIFF, "integer",
        {"ImageWidth", "ImageLength", "SamplesPerPixel", "Compression", "PhotometricInterpretation",
         "Orientation", "PlanarConfiguration", "YCbCrPositioning", "ResolutionUnit"});
    add(d, ns::TIFF, "seq integer", {"BitsPerSample", "TransferFunction", "YCbCrSubSampling"});
    add(d, ns::TIFF, "rational", {"XResolution", "YResolution"});
    add(d, ns::TIFF, "seq rational",
        {"WhitePoint", "PrimaryChromaticities", "YCbCrCoefficients", "ReferenceBlackWhite"});
    add(d, ns::TIFF, "date", {"DateTime"});
    add(d, ns::TIFF, "lang alt", {"ImageDescription", "Copyright"});
    add(d, ns::TIFF, "propername", {"Make", "Model", "Artist"});
    add(d, ns::TIFF, "agentname", {"Software"});

    add(d, ns::EXIF, "rational",
        {"CompressedBitsPerPixel",
         "ExposureTime",
         "FNumber",
         "ShutterSpeedValue",
         "ApertureValue",
         "BrightnessValue",
         "ExposureBiasValue",
         "MaxApertureValue",
         "SubjectDistance",
         "FocalLength",
         "FlashEnergy",
         "FocalPlaneXResolution",
         "FocalPlaneYResolution",
         "ExposureIndex",
         "DigitalZoomRatio",
         "GPSAltitude",
         "GPSDOP",
         "GPSSpeed",
         "GPSTrack",
         "GPSImgDirection",
         "GPSDestBearing",
         "GPSDestDistance"});
    add(d, ns::EXIF, "integer", {"PixelXDimension",  "PixelYDimension", "FocalLengthIn35mmFilm",
                                 "ExposureProgram",  "MeteringMode",    "FocalPlaneResolutionUnit",
                                 "SensingMethod",    "FileSource",      "SceneType",
                                 "CustomRendered",   "ExposureMode",    "WhiteBalance",
                                 "SceneCaptureType", "GainControl",     "Contrast",
                                 "Saturation",       "Sharpness",       "SubjectDistanceRange",
                                 "GPSAltitudeRef",   "GPSDifferential"});
    add(d, ns::EXIF, "lang alt", {"UserComment"});
    add(d, ns::EXIF, "text",
        {"RelatedSoundFile", "SpectralSensitivity", "ImageUniqueID", "GPSVersionID",
         "GPSSatellites", "GPSMapDatum", "GPSProcessingMethod", "GPSAreaInformation", "GPSStatus",
         "GPSSpeedRef", "GPSTrackRef", "GPSImgDirectionRef", "GPSDestBearingRef",
         "GPSDestDistanceRef"});
    add(d, ns::EXIF, "date", {"DateTimeOriginal", "DateTimeDigitized", "GPSTimeStamp"});
    add(d, ns::EXIF, "seq integer",
        {"ISOSpeedRatings", "SubjectArea", "SubjectLocation", "ComponentsConfiguration"});
    add(d, ns::EXIF, "oecf/sfr", {"OECF", "SpatialFrequencyResponse"});
    add(d, ns::EXIF, "flash", {"Flash"});
    add(d, ns::EXIF, "cfapattern", {"CFAPattern"});
    add(d, ns::EXIF, "devicesettings", {"DeviceSettingDescription"});
    add(d, ns::EXIF, "gpscoordinate",
        {"GPSLatitude", "GPSLongitude", "GPSDestLatitude", "GPSDestLongitude"});
    return d;
}

const SchemasDefinition& predefined_pdfa1() {
    // Built once, on first use, under the guarantee of a function-local static.
    static const SchemasDefinition cache = [] {
        SchemasDefinition d = basic_schema(container_pdfa1());
        add(d, ns::PHOTOSHOP, "text", {"SupplementalCategories"});
        add(d, ns::EXIF, "text", {"MakerNote", "ExifVersion", "FlashpixVersion"});
        add(d, ns::EXIF, "integer", {"ColorSpace", "LightSource", "GPSMeasureMode"});
        add(d, ns::PDFAID, "text", {"conformance"});
        return d;
    }();
    return cache;
}

const SchemasDefinition& predefined_pdfa2_3() {
    static const SchemasDefinition cache = [] {
        SchemasDefinition d = basic_schema(container_pdfa2_3());
        add(d, ns::PDFAID, "text", {"corr", "conformance"});
        add(d, ns::XMP, "text", {"Label"});
        add(d, ns::XMP, "real", {"Rating"});
        add(d, ns::XMP_TPG, "bag font", {"Fonts"});
        add(d, ns::XMP_TPG, "seq colorant", {"Colorants"});
        add(d, ns::XMP_TPG, "seq text", {"PlateNames"});

        add(d, ns::XMP_DM, "projectlink", {"projectRef"});
        add(d, ns::XMP_DM, "text", {"videoFrameRate",
                                    "videoCompressor",
                                    "audioCompressor",
                                    "speakerPlacement",
                                    "tapeName",
                                    "altTapeName",
                                    "scene",
                                    "shotName",
                                    "shotLocation",
                                    "logComment",
                                    "artist",
                                    "album",
                                    "genre",
                                    "copyright",
                                    "composer",
                                    "engineer",
                                    "instrument",
                                    "videoPixelDepth",
                                    "videoColorSpace",
                                    "videoAlphaMode",
                                    "videoFieldOrder",
                                    "pullDown",
                                    "audioSampleType",
                                    "audioChannelType",
                                    "key",
                                    "stretchMode",
                                    "timeSignature",
                                    "scaleType"});
        add(d, ns::XMP_DM, "dimensions", {"videoFrameSize"});
        add(d, ns::XMP_DM, "rational", {"videoPixelAspectRatio", "fileDataRate"});
        add(d, ns::XMP_DM, "boolean", {"videoAlphaUnityIsTransparent", "loop"});
        add(d, ns::XMP_DM, "colorant", {"videoAlphaPremultipleColor"});
        add(d, ns::XMP_DM, "integer", {"audioSampleRate", "trackNumber"});
        add(d, ns::XMP_DM, "timecode", {"startTimecode", "altTimecode"});
        add(d, ns::XMP_DM, "time", {"duration", "introTime", "outCue", "relativeTimestamp"});
        add(d, ns::XMP_DM, "date",
            {"shotDate", "videoModDate", "audioModDate", "metadataModDate", "releaseDate"});
        add(d, ns::XMP_DM, "seq marker", {"markers"});
        add(d, ns::XMP_DM, "bag media", {"contributedMedia"});
        add(d, ns::XMP_DM, "uri", {"absPeakAudioFilePath", "relativePeakAudioFilePath"});
        add(d, ns::XMP_DM, "real", {"tempo", "numberOfBeats"});
        add(d, ns::XMP_DM, "timescalestretch", {"timeScaleParams"});
        add(d, ns::XMP_DM, "resamplestretch", {"resampleParams"});
        add(d, ns::XMP_DM, "beatsplicestretch", {"beatSpliceParams"});

        add(d, ns::PHOTOSHOP, "bag text", {"SupplementalCategories"});

        add(d, ns::CRS, "boolean",
            {"AutoBrightness", "AutoContrast", "AutoExposure", "AutoShadows", "HasCrop",
             "HasSettings"});
        add(d, ns::CRS, "integer",
            {"BlueHue",
             "BlueSaturation",
             "Brightness",
             "ChromaticAberrationB",
             "ChromaticAberrationR",
             "ColorNoiseReduction",
             "Contrast",
             "CropUnits",
             "GreenHue",
             "GreenSaturation",
             "LuminanceSmoothing",
             "RedHue",
             "RedSaturation",
             "Saturation",
             "Shadows",
             "ShadowTint",
             "Sharpness",
             "Temperature",
             "Tint",
             "VignetteAmount",
             "VignetteMidpoint"});
        add(d, ns::CRS, "text",
            {"CameraProfile", "RawFileName", "ToneCurveName", "Version", "WhiteBalance"});
        add(d, ns::CRS, "real",
            {"CropTop", "CropLeft", "CropBottom", "CropRight", "CropAngle", "CropWidth",
             "CropHeight", "Exposure"});
        add(d, ns::CRS, "seq text", {"ToneCurve"});

        add(d, ns::EXIF, "text", {"ExifVersion", "FlashpixVersion", "GPSMeasureMode"});
        add(d, ns::EXIF, "integer", {"ColorSpace", "LightSource"});
        add(d, ns::AUX, "text", {"Lens", "SerialNumber"});
        return d;
    }();
    return cache;
}

}  // namespace zandor_xmp::schemas
