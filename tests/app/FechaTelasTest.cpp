// O botão Fechar das telas de auditoria e de permissões volta de fato para a
// tela de origem na janela principal (não só avisa).
#include "app/view.auditoria.h"
#include "app/view.permissao.h"
#include "tests/app/JanelaMenuTeste.h"

#include <gtest/gtest.h>

namespace fecha_telas_test {

namespace {

class FechaTelas : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override { return {TTelaId::Auditoria, TTelaId::Permissoes}; }
};

TEST_F(FechaTelas, FecharVoltaParaATelaDeOrigem)
{
    Entra();
    struct Caso {
        TTelaId tela;
        TTelaId volta;
    };
    for (const Caso& c : {Caso{TTelaId::Auditoria, TTelaId::Inicio}, Caso{TTelaId::Permissoes, TTelaId::Usuarios}}) {
        SCOPED_TRACE(NumeroTela(c.tela));
        janela->IDTela = 1;
        janela->AbreTela(c.tela);
        Processa();
        ASSERT_EQ(janela->TelaAtual, c.tela);
        ASSERT_TRUE(janela->FrameAtual);
        if (auto* a = qobject_cast<TAuditoriaView*>(janela->FrameAtual.data())) a->btnFecharClick();
        else if (auto* p = qobject_cast<TPermissaoView*>(janela->FrameAtual.data())) p->btnFecharClick();
        else FAIL() << "tela inesperada";
        Processa();
        EXPECT_EQ(janela->TelaAtual, c.volta);
    }
}

} // namespace

}  // namespace fecha_telas_test
