#pragma once
// Base dos testes do menu principal e da tela inicial: banco com todas as
// tabelas, a janela principal sem a partida e telas falsas no lugar das telas
// de verdade (cada uma só diz qual é), para que abrir uma tela não rode
// a tela em si.
#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "app/libReiniciador.h"
#include "app/view.principal.h"
#include "tests/app/AuditoriaTesteBase.h"

#include <QCoreApplication>
#include <QSet>

class TTelaFalsa : public TPadraoView {
public:
    TTelaFalsa(QWidget* dono, TTelaId tela) : TPadraoView(dono), Tela(tela) {}
    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override {}
    TTelaId Tela = TTelaId::Nenhuma;
};

class JanelaMenuTeste : public TesteAuditoriaBase {
protected:
    // Telas que ficam com a fábrica de verdade.
    virtual QList<TTelaId> TelasReais() const { return {}; }

    void SetUp() override
    {
        TesteAuditoriaBase::SetUp();
        for (int n = 1; n < QuantidadeTelas; ++n) {
            const auto tela = static_cast<TTelaId>(n);
            if (TelasReais().contains(tela)) continue;
            trocadas << tela;
            DefineFabricaTela(tela, [tela](QWidget* dono) { return new TTelaFalsa(dono, tela); });
        }
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->AoTerminarAplicacao = [this] { terminou = true; };
        janela->Reiniciador->IniciaPrograma = [this](const QString& p, const QStringList& a, const QString&) {
            reinicios << (p + QLatin1Char(' ') + a.join(QLatin1Char(' ')));
            return true;
        };
    }
    void TearDown() override
    {
        for (TTelaId n : trocadas) DefineFabricaTela(n, {});
        janela.reset();
        SuporteLiberadoAte = QDateTime();
        Dox.reset();
        TesteAuditoriaBase::TearDown();
    }

    // Roda as trocas enfileiradas (e as liberações das telas velhas).
    static void Processa()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Entra com o usuário (1 pode tudo) e vai para a tela inicial.
    void Entra(int id = 1, const QString& nome = QStringLiteral("GERENTE"))
    {
        Loga(id, nome);
        janela->AtualizaLogin(true);
        Processa();
    }

    // Clica o item do menu como o usuário (um item desabilitado não faz nada).
    void Clica(QAction* item)
    {
        item->trigger();
        Processa();
    }

    std::unique_ptr<TPrincipalView> janela;
    QList<TTelaId> trocadas;
    QStringList reinicios;
    bool terminou = false;
};
