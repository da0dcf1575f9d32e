#pragma once
// The pictures the sample pages show that have no file of their own (members' avatars, the
// pictures of posts, the loading mark, focus pictures, weather index icons): each address is
// answered with one of the sample pictures (img.example.com/pic/sample/N.png), always the same
// one for the same address, so a page shows every picture it references.
//   GET img.example.com/avatar/*, /pic/<year>/<day>/*, /loading.gif, /focus*.jpg
//   GET bbs.example.com/img/*
//   GET union.example.com/badge/*
//   GET weather.example.com/m2/i/zs/*
#include "sample-site/sample_site.h"

namespace qimu::sample {

void installPictureRoutes(SampleSite& site);

}  // namespace qimu::sample
