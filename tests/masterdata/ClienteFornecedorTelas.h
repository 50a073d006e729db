#pragma once
// Apoio dos testes das telas: a janela principal (sem a partida), as telas
// de clientes e fornecedores ligadas à tabela, municípios de exemplo e
// digitação com saída do campo.
#include "widgets/QuorRelatorio.h"
#include "app/QuorTelas.h"
#include "app/view.principal.h"
#include "masterdata/consultas.cliente_fornecedor.h"
#include "masterdata/view.cliente.h"
#include "masterdata/view.cliente_cadastro.h"
#include "masterdata/view.fornecedor.h"
#include "masterdata/view.fornecedor_cadastro.h"
#include "tests/masterdata/ClienteFornecedorTeste.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <memory>

// Tela de volta dos testes: guarda o que a janela principal passou a ela.
class TTelaRetornoTeste : public TPadraoView {
public:
    using TPadraoView::TPadraoView;
    void Iniciar() override
    {
        IDTela = PrincipalView->IDTela;
        IDSelecionado = PrincipalView->IDSelecionado;
        ModoTela = PrincipalView->ModoTela;
    }
    int IDTela = -1, IDSelecionado = -1, ModoTela = -1;
};

// Consultas de empresa e CEP com respostas prontas.
class TConsultasTeste : public IConsultasCadastro {
public:
    TDadosEmpresa Empresa;
    TDadosEmpresa Endereco;
    QStringList Pedidos;
    void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) override
    {
        Pedidos << "CNPJ " + cnpj;
        dados = Empresa;
    }
    void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) override
    {
        Pedidos << "CEP " + cep;
        dados = Endereco;
    }
    void ConsultaCEP(const QString& municipio, const QString& logradouro, TDadosEmpresa& dados,
                     const QString& bairro, const QString& uf) override
    {
        Pedidos << "ENDERECO " + uf + "/" + municipio + "/" + logradouro + "/" + bairro;
        dados = Endereco;
    }
};

class TesteTelasPessoas : public TesteCadastroPessoas {
protected:
    void SetUp() override
    {
        TesteCadastroPessoas::SetUp();
        banco.Executa("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4106902, 'CURITIBA', 'PR')");
        banco.Executa("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4113700, 'LONDRINA', 'PR')");
        banco.Executa("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4205407, 'FLORIANÓPOLIS', 'SC')");
        banco.Executa("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SÃO PAULO', 'SP')");
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        DefineFabricaTela(TTelaId::Clientes, CriaTela<TClienteView>());
        DefineFabricaTela(TTelaId::ClienteCadastro, CriaTela<TClienteCadastroView>());
        DefineFabricaTela(TTelaId::Fornecedores, CriaTela<TFornecedorView>());
        DefineFabricaTela(TTelaId::FornecedorCadastro, CriaTela<TFornecedorCadastroView>());
        DefineFabricaTela(TTelaId::FechamentoVenda, [](QWidget* dono) -> TPadraoView* { return new TTelaRetornoTeste(dono); });
        consultas = std::make_shared<TConsultasTeste>();
        DefineConsultasCadastro(consultas);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void TearDown() override
    {
        ImpressaoRelatorio().Visualizador = nullptr;
        DefineConsultasCadastro(nullptr);
        DefineFabricaTela(TTelaId::FechamentoVenda, {});
        for (TTelaId t : {TTelaId::Clientes, TTelaId::ClienteCadastro, TTelaId::Fornecedores, TTelaId::FornecedorCadastro})
            DefineFabricaTela(t, {});
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TesteCadastroPessoas::TearDown();
    }

    // Troca de tela como a janela faz (com ID e modo) e devolve a tela nova.
    template <class T>
    T* Abre(TTelaId tela, int id = 0, int modo = 0)
    {
        janela->IDTela = id;
        janela->ModoTela = modo;
        janela->TrocaTela(tela);
        return qobject_cast<T*>(janela->FrameAtual.data());
    }
    // Roda as trocas de tela enfileiradas.
    void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Digita no campo (substituindo o texto) e sai dele.
    void Digita(QLineEdit* campo, const QString& texto, QWidget* proximo)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, texto);
        proximo->setFocus();
    }
    // Grava um modelo de relatório mínimo (uma linha com a RAZAO por registro).
    void GravaModelo(const QString& nome)
    {
        QDir().mkpath(pasta.Arquivo("report"));
        pasta.Grava("report/" + nome,
                    R"({"formato":"balvex-relatorio","versao":1,"titulo":"T","paginas":[{"nome":"P","largura":210,)"
                    R"("altura":297,"margens":{"esquerda":10,"direita":10,"topo":10,"base":10},"bandas":[{"tipo":)"
                    R"("dados","dataset":"DataSet","altura":5,"objetos":[{"tipo":"texto","x":0,"y":0,"largura":100,)"
                    R"("altura":5,"texto":"[RAZAO]"}]}]}]})");
    }

    std::unique_ptr<TPrincipalView> janela;
    std::shared_ptr<TConsultasTeste> consultas;
};

// IE válida do Paraná.
inline const QString IEParana = QStringLiteral("1234567850");
