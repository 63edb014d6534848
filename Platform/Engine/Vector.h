// Vector2, Vector3: plain float vectors for positions, sizes, velocities and scales.
//
//   Vector2 size{200, 40};
//   Vector3 velocity = body->Velocity() * 0.5f;
//
// Thread rule: values; any thread.
#pragma once

namespace Platform {

struct Vector2 {
  float X = 0;
  float Y = 0;

  friend bool operator==(const Vector2&, const Vector2&) = default;
  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.X + b.X, a.Y + b.Y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.X - b.X, a.Y - b.Y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.X * s, a.Y * s}; }
  // Component-wise product.
  [[nodiscard]] static Vector2 Scale(Vector2 a, Vector2 b) { return {a.X * b.X, a.Y * b.Y}; }
  [[nodiscard]] static constexpr Vector2 Zero() { return {0, 0}; }
  [[nodiscard]] static constexpr Vector2 One() { return {1, 1}; }
};

struct Vector3 {
  float X = 0;
  float Y = 0;
  float Z = 0;

  friend bool operator==(const Vector3&, const Vector3&) = default;
  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.X * s, a.Y * s, a.Z * s}; }
  [[nodiscard]] static constexpr Vector3 Zero() { return {0, 0, 0}; }
  [[nodiscard]] static constexpr Vector3 One() { return {1, 1, 1}; }
};

}  // namespace Platform
