#pragma once
// Thread que lê as listas de referência do cadastro de regra fiscal (CFOP,
// enquadramentos do IPI, produtos da ANP e UFs) na sua própria conexão. O
// tratador de fim roda na thread da interface; depois a thread se libera e só
// então solta o controlador que a começou.
#include "masterdata/controller.fiscal.h"

#include <QThread>
#include <functional>
#include <memory>

class TTribGetThread final : public QThread {
public:
    explicit TTribGetThread(std::shared_ptr<IFiscalController> dono);
    ~TTribGetThread() override;

    // Roda na thread da interface quando a thread termina.
    std::function<void(TTribGetThread* thread)> OnTerminate;

    const TReferenciasTrib& Referencias() const { return m_referencias; }
    const QString& Erro() const { return m_erro; }

protected:
    void run() override;

private:
    void SyncErro();

    std::shared_ptr<IFiscalController> m_dono;
    TReferenciasTrib m_referencias;
    QString m_erro;
};
