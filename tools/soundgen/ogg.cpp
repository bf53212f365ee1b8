/*
 * Turns mono samples into Ogg Vorbis files and back. Writing rounds the samples to 16 bits, wraps
 * extra sound round both ends of a loop, encodes everything in memory and only then touches the
 * disk, through a temporary file and a rename. Reading decodes the whole stream and cuts it down
 * to the loop named in the comment tags. The two sides agree through those tags: LOOPSTART is the
 * length of the padding, LOOPLENGTH the length of the clip.
 */
#include "tools/soundgen/ogg.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace al::soundgen {
namespace {

// What a loop carries on each side: more than the codec's longest block (2048 samples), so
// the marked loop is decoded with real sound around it rather than the stream's edges.
constexpr std::size_t kLoopPad = 4096;

// Encodes one channel to a complete Ogg stream in memory. A loopLength of 0 means no loop, and
// then no loop tags are written.
std::vector<char> encode(int rateHz, const std::vector<float>& pcm, long loopStart, long loopLength,
                         float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rateHz, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("the encoder refuses rate " + std::to_string(rateHz));
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "soundgen");
    if (loopLength > 0) {
        vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(loopStart).c_str());
        vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(loopLength).c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x616c);  // a fixed serial: the same clip gives the same bytes

    std::vector<char> bytes;
    auto put = [&](const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // The three headers are flushed onto pages of their own, since Vorbis wants the audio to begin
    // on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) put(page);

    constexpr std::size_t kChunk = 4096;
    bool eos = false;
    // 10000 samples go in as 4096, 4096 and 1808; the next round has n == 0 and tells the encoder
    // that the stream ends.
    for (std::size_t at = 0; !eos;) {
        const std::size_t n = std::min(kChunk, pcm.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy_n(pcm.data() + at, n, buffer[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        // Every block that is ready is drained after each chunk. The round with n == 0 needs this
        // too, as it brings out the last blocks, so the break comes after it.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    put(page);
                    if (ogg_page_eos(&page) != 0) eos = true;
                }
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) put(page);
    // The info goes last because the encoder state refers to it until it is cleared.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bytes;
}

}  // namespace

std::vector<std::int16_t> toPcm16(const std::vector<double>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamped before scaling, since a value beyond 16 bits would not survive the cast. 1.0
        // becomes 32767 and -1.0 becomes -32767.
        const double x = std::clamp(samples[i], -1.0, 1.0);
        pcm[i] = static_cast<std::int16_t>(std::lround(x * 32767.0));
    }
    return pcm;
}

void writeOggAtomic(const std::filesystem::path& path, int rateHz,
                    const std::vector<double>& samples, bool loop, float quality) {
    // The samples rounded to 16 bits, as a player's mixer would take them.
    std::vector<float> pcm;
    const std::vector<std::int16_t> rounded = toPcm16(samples);
    const std::size_t n = rounded.size();
    // A clip shorter than the padding is wrapped round once at most: 1000 samples get 1000 on each
    // side, and the loop starts at 1000.
    const std::size_t pad = loop ? std::min(kLoopPad, n) : 0;
    pcm.reserve(n + 2 * pad);
    auto at = [&](std::size_t i) { return static_cast<float>(rounded[i % n]) / 32768.0f; };
    // The end of the clip goes in front and its beginning behind. One second at 44100 Hz becomes
    // 4096 + 44100 + 4096 = 52292 samples, marked LOOPSTART=4096 and LOOPLENGTH=44100.
    for (std::size_t i = 0; i < pad; ++i) pcm.push_back(at(n - pad + i));
    for (std::size_t i = 0; i < n; ++i) pcm.push_back(at(i));
    for (std::size_t i = 0; i < pad; ++i) pcm.push_back(at(i));
    const std::vector<char> bytes =
        encode(rateHz, pcm, static_cast<long>(pad), loop ? static_cast<long>(n) : 0, quality);

    // The temporary file lies beside the target, so the rename stays within one file system.
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        // The enclosing block closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw std::runtime_error("cannot rename " + tmp.string() + " to " + path.string());
}

// out.samples changes only on success; each failure after opening clears the decoder first.
bool readOgg(const std::filesystem::path& path, DecodedClip& out, std::string& error) {
    OggVorbis_File vf;
    if (ov_fopen(path.string().c_str(), &vf) != 0) {
        error = "not a readable Ogg Vorbis file";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    if (info == nullptr || info->channels != 1) {
        ov_clear(&vf);
        error = "not a mono Ogg Vorbis file";
        return false;
    }
    // Marks are whole numbers of samples; one that is no such number (too long, signed, not
    // digits) makes the loop unreadable instead of throwing or overflowing.
    std::uint64_t loopStart = 0, loopLength = 0;
    bool looped = false, marksRead = true;
    const auto mark = [&](const std::string& text, std::uint64_t& value) {
        const char* end = text.data() + text.size();
        const auto [at, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || at != end || text.empty()) marksRead = false;
    };
    if (const vorbis_comment* vc = ov_comment(&vf, -1))
        for (int i = 0; i < vc->comments; ++i) {
            // Vorbis comments carry their own lengths, so the text is not taken to end at a zero
            // byte.
            const std::string c(vc->user_comments[i],
                                static_cast<std::size_t>(vc->comment_lengths[i]));
            if (c.rfind("LOOPSTART=", 0) == 0) mark(c.substr(10), loopStart);
            if (c.rfind("LOOPLENGTH=", 0) == 0) {
                mark(c.substr(11), loopLength);
                looped = true;
            }
        }
    std::vector<double> all;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns the samples decoded, 0 at the end and a negative number on a fault. The buffer
        // belongs to the decoder, hence the copy.
        const long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got < 0) {
            ov_clear(&vf);
            error = "a damaged stream";
            return false;
        }
        if (got == 0) break;
        all.insert(all.end(), pcm[0], pcm[0] + got);
    }
    // info points into the decoder, so the rate is taken before ov_clear.
    out.rateHz = static_cast<int>(info->rate);
    ov_clear(&vf);
    if (looped || !marksRead) {
        // loopStart is checked first, so that the unsigned subtraction cannot wrap. With 52292
        // samples a start of 4096 allows a length of up to 48196.
        if (!marksRead || loopStart > all.size() || loopLength > all.size() - loopStart) {
            error = "its loop lies outside the stream";
            return false;
        }
        const auto from = all.begin() + static_cast<std::ptrdiff_t>(loopStart);
        out.samples.assign(from, from + static_cast<std::ptrdiff_t>(loopLength));
    } else {
        out.samples = std::move(all);
    }
    return true;
}

}  // namespace al::soundgen
