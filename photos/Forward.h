#pragma once

class KRXDefaultPhotos;
