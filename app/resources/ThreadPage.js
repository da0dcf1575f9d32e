function configureImage(display) {
  var sheet = document.styleSheets[0];
  if (sheet && sheet.cssRules.length > 0) sheet.cssRules[0].style.display = display;
}
function configureAuthorButton(fontSize, lineHeight, marginTop) {
  var button = document.getElementById('authorbnt');
  if (!button) return;
  button.style.fontSize = fontSize;
  button.style.lineHeight = lineHeight;
  button.style.marginTop = marginTop;
}
function setSection(id, html) {
  var section = document.getElementById(id);
  if (section) section.innerHTML = html;
}
function getImageArray() {
  var list = ',';
  var images = document.getElementsByTagName('img');
  for (var i = 0; i < images.length; i++) {
    if (images[i].width >= 150 && images[i].height >= 100) list += images[i].src + ',';
  }
  return list;
}
function showImage(image) {
  window.open('showimg:' + image.src);
}
function getURL(x, y) {
  var element = document.elementFromPoint(x, y);
  while (element && !element.href) element = element.parentNode;
  if (element && element.href) return element.href;
}
function getImg(x, y) {
  var images = document.getElementsByTagName('img');
  for (var i = 0; i < images.length; i++) {
    var image = images[i];
    if (x > image.offsetLeft && x < image.offsetLeft + image.clientWidth &&
        y > image.offsetTop && y < image.offsetTop + image.clientHeight) {
      return image.src;
    }
  }
  return null;
}
function displayImage(anchor) {
  var id = anchor.getAttribute('href').replace('http://showimg/', '');
  var image = document.getElementById(id);
  if (!image) return;
  image.style.display = 'inline';
  image.src = image.getAttribute('original');
  anchor.style.display = 'none';
}
