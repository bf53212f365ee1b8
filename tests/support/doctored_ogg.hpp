// Test data: an Ogg Vorbis file whose loop marks say what a test wants, for the readers of
// loop marks (the game's and the sound generator's check).
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace al::test {

// An Ogg Vorbis file with its comment header replaced by one
// holding `comments` ("KEY=VALUE" each): the audio packets and their positions are kept, so
// the file decodes as the original does.
inline std::string doctoredOgg(const std::filesystem::path& source,
                               const std::vector<std::string>& comments) {
    std::ifstream in(source, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::copy(file.begin(), file.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_stream_state from, to;
    bool started = false;
    std::string out;
    auto put = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header),
                   static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body),
                   static_cast<std::size_t>(page.body_len));
    };
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!started) {
            ogg_stream_init(&from, ogg_page_serialno(&page));
            ogg_stream_init(&to, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&from, &page);
        while (ogg_stream_packetout(&from, &packet) == 1) {
            if (packet.packetno == 1) {
                vorbis_comment vc;
                vorbis_comment_init(&vc);
                for (const std::string& c : comments) vorbis_comment_add(&vc, c.c_str());
                ogg_packet header;
                vorbis_commentheader_out(&vc, &header);
                header.packetno = 1;
                ogg_stream_packetin(&to, &header);
                ogg_packet_clear(&header);
                vorbis_comment_clear(&vc);
            } else {
                ogg_stream_packetin(&to, &packet);
            }
            // The headers end on pages of their own, as an encoder writes them.
            if (packet.packetno == 2)
                while (ogg_stream_flush(&to, &page) != 0) put(page);
            while (ogg_stream_pageout(&to, &page) != 0) put(page);
        }
    }
    while (ogg_stream_flush(&to, &page) != 0) put(page);
    if (started) {
        ogg_stream_clear(&from);
        ogg_stream_clear(&to);
    }
    ogg_sync_clear(&sync);
    return out;
}

}  // namespace al::test
