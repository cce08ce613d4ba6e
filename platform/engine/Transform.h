#pragma once
// Local placement of a scene object; world placement is derived through the parents.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rh {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    // Euler angles in degrees (applied Z, then X, then Y, as a character game expects of yaw and pitch).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;  // +Z
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    void Rotate(const glm::vec3& eulerDegrees);  // about the local axes
    void Translate(const glm::vec3& world);

    // Reparents; by default the world placement stays as it was. nullptr detaches to the top level.
    void SetParent(Transform* parent, bool worldPositionStays = true);

private:
    GameObject& owner_;
};

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace rh
